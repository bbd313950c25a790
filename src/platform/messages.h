// Message numbers that threads post to each other's queues. Posts carry no parameters.
#pragma once

namespace vyr {

inline constexpr int WM_USER = 0x1000;
inline constexpr int UM_QUIT = WM_USER + 1;    // 4097: leave the loop and end the thread
inline constexpr int UM_REDRAW = WM_USER + 2;  // 4098: draw the chart anew
inline constexpr int UM_SEND = WM_USER + 4;    // 4100: write TelescopeCommand to the port
inline constexpr int UM_QUERY = WM_USER + 5;   // 4101: fill the query list
// 4117: the chart's clock or the site changed; the clock thread ticks at once.
inline constexpr int UM_CLOCK_CHANGED = WM_USER + 21;

// Table maintenance requests to the database thread carry the number of the menu item
// that asked for them.
inline constexpr int MSG_PURGE_VYRDATA = 1331;
inline constexpr int MSG_PURGE_VYRLOGF = 1332;
inline constexpr int MSG_REINDEX_VYRDATA = 1341;
inline constexpr int MSG_REINDEX_VYRLOGF = 1342;

}  // namespace vyr
