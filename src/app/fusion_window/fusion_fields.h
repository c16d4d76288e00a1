#pragma once
// The widgets the fusion wizard's steps are made of: number fields that commit once per drag,
// the rows that pair them with a label, check boxes with their hover text and dimmed notes.
// Each returns true in the frame it applies a change.

#include <string_view>

#include "session/fusion/fusion_wizard_rules.h"

namespace vexo {

// Decimals shown for a drag speed: enough to see one point of drag.
int fusion_field_decimals(double speed);

// A number field on `value` kept in `range` (a value outside it is brought in when the field
// is drawn, which counts as a change); true when an edit is committed.
bool fusion_range_field(std::string_view id, double& value, const FieldRange& range,
                        std::string_view suffix = {});
// An unbounded number field with a prefix, as the factors and the lever arm have.
bool fusion_free_field(std::string_view id, double& value, double speed, std::string_view prefix);

// The field, then its label on the same line.
bool fusion_number_row(const FusionText& label, double& value);
bool straight_relax_row(const FusionText& label, double& value);

bool fusion_checkbox(const FusionText& label, bool& value, const FusionText& hover);

// Dimmed text wrapped to the dock's width.
void fusion_weak_text(const FusionText& text);

}  // namespace vexo
