#pragma once
// A small turning arc beside a control whose work runs in the background. It turns with the
// clock: the job's poll asks for the frames that move it.

namespace vexo {

// An arc in the text colour, one frame high, placed like any other item of the row.
void busy_spinner();

}  // namespace vexo
