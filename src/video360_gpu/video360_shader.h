#pragma once
// The GLSL 330 core sources of the program "video360": the vertex stage (vs_main) makes one
// triangle over the whole viewport from gl_VertexID; the fragment stage (fs_main) computes
// each pixel of the view from the cube faces or the dual fisheye.

namespace vexo {

extern const char* const kVideo360VertexSource;
extern const char* const kVideo360FragmentSource;

}  // namespace vexo
