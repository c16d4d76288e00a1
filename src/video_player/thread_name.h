#pragma once
// The name the system shows for the calling thread (in a debugger, top -H).

namespace vexo {

// The system keeps 15 bytes of it; the rest is cut.
void name_this_thread(const char* name);

}  // namespace vexo
