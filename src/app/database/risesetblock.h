// The rise, transit and set lines of the object detail: a block of its own under the
// fields, for today (the local day of tonightInstantJdUt) at the site.
//
// Thread: GUI only.
#pragma once

#include "db/tables.h"

class QLabel;
class QWidget;

namespace vyr::app {

// A label (id IDC_DETAIL_RISE_SET) with the line of db::riseTransitSetLine for the record as
// shown (the current place of a solar-system body is computed afresh).
QLabel* riseTransitSetBlock(QWidget* parent, const db::ObjectFields& shown);

}  // namespace vyr::app
