#pragma once
// The persisted settings of the table view.

namespace vexo {

struct TableSettings {
  double table_hz = 1.0;
  bool operator==(const TableSettings&) const = default;
};

}  // namespace vexo
