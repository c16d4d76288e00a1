#pragma once
// Rows of items that go under one another in a narrow window instead of running past its
// right edge, where the window would cut them.

namespace vexo::fw {

// Places the next item beside the last one when the line has at least `width` pixels left
// for it, else at the start of the next line. True when beside.
bool same_line_if_fits(float width);

}  // namespace vexo::fw
