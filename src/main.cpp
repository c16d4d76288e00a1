// Program entry: the first argument, if any, names the file to open; later ones are dropped.
#include "app/shell/application.h"

int main(int argc, char** argv) { return vexo::app_main(argc, argv); }
