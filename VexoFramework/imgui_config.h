#pragma once
// Our Dear ImGui build configuration, seen by ImGui's sources and by every user of its
// headers alike.

// 32-bit indices: plots with many points draw in one mesh without splitting it.
#define ImDrawIdx unsigned int
