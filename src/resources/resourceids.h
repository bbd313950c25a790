// Identifiers of the program's resources: the main window's menu and accelerators, the
// dialogs and their controls, and the help panels. Widgets carry these numbers as their
// object names (QObject::objectName() == "1150"), so tests and help find them.
#pragma once

namespace vyr::res {

// The main window: frame, menu, accelerators and icon all share this identifier.
inline constexpr int ID_MAIN = 1000;
inline constexpr const char* CLASS_MAIN = "CLASS_MAIN";
inline constexpr const char* kProductBanner = "Vyrlume v1.4";

// Menu tree.
inline constexpr int IDM_SETUP = 1100;
inline constexpr int IDM_LOAD_FILTER = 1110;
inline constexpr int IDM_BUFFERS = 1120;
inline constexpr int IDM_LOCATION = 1130;
inline constexpr int IDM_EXIT = 1150;
inline constexpr int IDM_VIEW = 1200;
inline constexpr int IDM_MODE = 1210;
inline constexpr int IDM_MANUAL = 1211;
inline constexpr int IDM_CLOCK = 1212;
inline constexpr int IDM_TELESCOPE_MODE = 1213;
inline constexpr int IDM_SIDEREAL = 1214;
inline constexpr int IDM_FLIP_HORIZONTAL = 1221;
inline constexpr int IDM_FLIP_VERTICAL = 1222;
inline constexpr int IDM_ZOOM_OUT = 1231;
inline constexpr int IDM_ZOOM_IN = 1232;
inline constexpr int IDM_ZOOM_SET = 1233;
inline constexpr int IDM_LINES = 1240;
inline constexpr int IDM_NAMES = 1250;
inline constexpr int IDM_NAME_FIT = 1255;
inline constexpr int IDM_DISPLAY_FILTER = 1260;
inline constexpr int IDM_CLASSIC_PALETTE = 1270;
inline constexpr int IDM_NIGHT_VISION = 1271;
inline constexpr int IDM_EXPORT_CHART = 1262;
// The chart's time: the date-and-time dialog, and the submenu of steps, rates, hold and now.
inline constexpr int IDM_TIME_SET = 1280;
inline constexpr int IDM_TIME = 1281;
inline constexpr int IDM_TIME_NOW = 1282;
inline constexpr int IDM_TIME_HOLD = 1283;
inline constexpr int IDM_TIME_FORWARD_MINUTE = 1284;  // minute, hour, day, sidereal day, year
inline constexpr int IDM_TIME_FORWARD_HOUR = 1285;
inline constexpr int IDM_TIME_FORWARD_DAY = 1286;
inline constexpr int IDM_TIME_FORWARD_SIDEREAL_DAY = 1287;
inline constexpr int IDM_TIME_FORWARD_YEAR = 1288;
inline constexpr int IDM_TIME_BACK_MINUTE = 1289;
inline constexpr int IDM_TIME_BACK_HOUR = 1290;
inline constexpr int IDM_TIME_BACK_DAY = 1291;
inline constexpr int IDM_TIME_BACK_SIDEREAL_DAY = 1292;
inline constexpr int IDM_TIME_BACK_YEAR = 1293;
inline constexpr int IDM_TIME_RATE_1 = 1294;  // 1x, 10x, 60x, 600x, 3600x
inline constexpr int IDM_TIME_RATE_10 = 1295;
inline constexpr int IDM_TIME_RATE_60 = 1296;
inline constexpr int IDM_TIME_RATE_600 = 1297;
inline constexpr int IDM_TIME_RATE_3600 = 1298;
inline constexpr int IDM_TIME_BACKWARDS = 1299;
// The Setup menu's named sites.
inline constexpr int IDM_SITES = 1160;
// The time submenu's own submenus (numbered after the Setup menu's last item).
inline constexpr int IDM_TIME_FORWARD = 1161;
inline constexpr int IDM_TIME_BACK = 1162;
inline constexpr int IDM_TIME_RUN = 1163;
inline constexpr int IDM_DATABASE = 1300;
inline constexpr int IDM_QUERY = 1310;
inline constexpr int IDM_QUERY_FILTER = 1320;
inline constexpr int IDM_PURGE = 1330;
inline constexpr int IDM_PURGE_VYRDATA = 1331;
inline constexpr int IDM_PURGE_VYRLOGF = 1332;
inline constexpr int IDM_REINDEX = 1340;
inline constexpr int IDM_REINDEX_VYRDATA = 1341;
inline constexpr int IDM_REINDEX_VYRLOGF = 1342;
inline constexpr int IDM_FILENAMES = 1350;
inline constexpr int IDM_FIND = 1360;
inline constexpr int IDM_TONIGHT = 1370;
inline constexpr int IDM_IMPORT_ORBITS = 1371;
inline constexpr int IDM_EXPORT_LOG_OAL = 1380;
inline constexpr int IDM_IMPORT_LOG_OAL = 1381;
inline constexpr int IDM_TELESCOPE = 1400;
inline constexpr int IDM_CONNECT = 1410;
inline constexpr int IDM_BEGIN = 1420;
inline constexpr int IDM_ALIGN = 1430;
inline constexpr int IDM_SLEW = 1440;
inline constexpr int IDM_END = 1450;
inline constexpr int IDM_DISCONNECT = 1460;
inline constexpr int IDM_TELESCOPE_SETUP = 1470;
inline constexpr int IDM_HELP = 1500;
inline constexpr int IDM_HELP_CONTENTS = 1510;
inline constexpr int IDM_HELP_INDEX = 1520;
inline constexpr int IDM_USING_HELP = 1530;
inline constexpr int IDM_PRODUCT_INFO = 1540;

// Dialogs.
inline constexpr int IDD_FILENAMES = 2100;
inline constexpr int IDD_BUFFERS = 2110;
inline constexpr int IDD_LOCATION = 2200;
inline constexpr int IDD_SELECTION_LIST = 2290;
inline constexpr int IDD_QUERY = 2300;
inline constexpr int IDD_ZOOM = 2320;
inline constexpr int IDD_LINES = 2325;
inline constexpr int IDD_NAMES = 2330;
inline constexpr int IDD_FILTER = 2450;
// The Export Chart dialog and its controls.
inline constexpr int IDD_EXPORT_CHART = 2700;
inline constexpr int IDC_EXPORT_FORMAT = 2701;
inline constexpr int IDC_EXPORT_PAGE = 2702;
inline constexpr int IDC_EXPORT_STYLE = 2703;
inline constexpr int IDC_EXPORT_TITLE = 2704;
inline constexpr int IDC_EXPORT_TELRAD = 2705;
inline constexpr int IDC_EXPORT_FIELDS = 2706;
inline constexpr int IDC_EXPORT_OBSERVED = 2707;
inline constexpr int IDD_PRODUCT_INFO = 65100;
// The chart's date and time.
inline constexpr int IDD_TIME = 2550;
inline constexpr int IDC_TIME_DATETIME = 2551;
inline constexpr int IDC_TIME_LOCAL = 2552;
inline constexpr int IDC_TIME_UNIVERSAL = 2553;
inline constexpr int IDC_TIME_ZONE = 2554;
inline constexpr int IDC_TIME_NOW = 2555;
// The object detail's block of where the object stands at the chart's time.
inline constexpr int IDC_DETAIL_SKY = 2570;
inline constexpr int IDC_DETAIL_ALTITUDE = 2571;
inline constexpr int IDC_DETAIL_AZIMUTH = 2572;
inline constexpr int IDC_DETAIL_HORIZON = 2573;
// The named sites.
inline constexpr int IDD_SITES = 2560;
inline constexpr int IDC_SITES_LIST = 2561;
inline constexpr int IDC_SITES_NAME = 2562;
inline constexpr int IDC_SITES_SAVE = 2563;
inline constexpr int IDC_SITES_DELETE = 2565;

// The database dialogs: query, query selection list, object detail and log detail (the
// identify list is IDD_SELECTION_LIST above), their controls, and their help panels (the
// dialog identifier plus kHelpPanelOffset).
inline constexpr int IDD_QUERY_LIST = 2350;
inline constexpr int IDD_FIND = 2500;
inline constexpr int IDC_FIND_TEXT = 2501;
inline constexpr int IDC_FIND_LIST = 2502;
inline constexpr int IDC_FIND_CENTER = 2503;
inline constexpr int IDC_FIND_CLOSE = 2504;
inline constexpr int IDD_OBJECT_DETAIL = 2360;
inline constexpr int IDD_LOG_DETAIL = 2400;
inline constexpr int IDC_IDENTIFY_EXIT = 2291;
inline constexpr int IDC_IDENTIFY_CENTER = 2292;
inline constexpr int IDC_IDENTIFY_SLEW = 2293;
inline constexpr int IDC_IDENTIFY_LIST = 2294;
inline constexpr int IDC_QUERY_ARGUMENT = 2301;
inline constexpr int IDC_QUERY_LIMIT = 2302;
inline constexpr int IDC_QUERY_SEQUENCE_FIRST = 2311;  // the first nine sequences 2311-2319
inline constexpr int IDC_QUERY_SEQUENCE_COMMON = 2310;  // the tenth, "Common name"
inline constexpr int IDC_LIST_EXIT = 2351;
inline constexpr int IDC_LIST_CENTER = 2352;
inline constexpr int IDC_LIST_SLEW = 2353;
inline constexpr int IDC_LIST_BOX = 2354;
// The Tonight list.
inline constexpr int IDD_TONIGHT = 2600;
inline constexpr int IDC_TONIGHT_LIST = 2601;
inline constexpr int IDC_TONIGHT_EXIT = 2602;
inline constexpr int IDC_TONIGHT_CENTER = 2603;
inline constexpr int IDC_TONIGHT_SLEW = 2604;
inline constexpr int IDC_TONIGHT_NIGHT = 2605;
inline constexpr int IDC_TONIGHT_MIN_ALTITUDE = 2606;
inline constexpr int IDC_TONIGHT_SORT = 2607;
inline constexpr int IDC_TONIGHT_NOT_OBSERVED = 2608;
inline constexpr int IDC_TONIGHT_REFRESH = 2609;
// The rise, transit and set line of the object detail.
inline constexpr int IDC_DETAIL_RISE_SET = 2610;
inline constexpr int IDC_DETAIL_EXIT = 2361;
inline constexpr int IDC_DETAIL_ADD = 2362;
inline constexpr int IDC_DETAIL_UPDATE = 2363;
inline constexpr int IDC_DETAIL_DELETE = 2364;
inline constexpr int IDC_DETAIL_CENTER = 2365;
inline constexpr int IDC_DETAIL_SLEW = 2366;
inline constexpr int IDC_DETAIL_LOG_LIST = 2370;
inline constexpr int IDC_DETAIL_FIELD_FIRST = 2371;  // DNAME1 ... DDESCR: 2371-2384
inline constexpr int IDC_LOG_EXIT = 2401;
inline constexpr int IDC_LOG_UPDATE = 2402;
inline constexpr int IDC_LOG_DELETE = 2403;
inline constexpr int IDC_LOG_VIEW = 2404;
inline constexpr int IDC_LOG_FIELD_FIRST = 2411;  // OBINDX ... OBT: 2411-2425 (see logdetail.cpp)

// Controls.
inline constexpr int DID_OK = 1;
inline constexpr int DID_CANCEL = 2;
inline constexpr int IDC_FILENAME_VYRDATA = 2101;
inline constexpr int IDC_FILENAME_VYRLOGF = 2102;
inline constexpr int IDC_FILENAME_VYRVIEW = 2103;
inline constexpr int IDC_BUFFERS_ALLOCATED = 2111;
inline constexpr int IDC_BUFFERS_TOTAL = 2112;
inline constexpr int IDC_BUFFERS_REQUESTED = 2113;
inline constexpr int IDC_LOCATION_LATITUDE = 2204;
inline constexpr int IDC_LOCATION_LONGITUDE = 2205;
inline constexpr int IDC_LOCATION_PORT = 2206;
// The site's IANA zone: a search field over the list of the system's zones.
inline constexpr int IDC_LOCATION_ZONE_SEARCH = 2207;
inline constexpr int IDC_LOCATION_ZONE_LIST = 2208;
inline constexpr int IDC_LOCATION_ZONE_NOTE = 2209;
inline constexpr int IDC_ZOOM_SPIN = 2321;
inline constexpr int IDC_ZOOM_SLIDER = 2322;
inline constexpr int IDC_CHECK_FIRST = 2331;  // Lines 2331-2337, Names 2331-2342

// Message boxes are owned by the client window with this window identifier; the first-run
// box has identifier 1.
inline constexpr int ID_MESSAGE_BOX = 256;
inline constexpr int ID_FIRST_RUN_BOX = 1;

// Help: the help table of the main window, its subtable, and the panels. Every menu item's
// panel is its identifier plus kHelpPanelOffset; 21000 is the main window's extended help.
inline constexpr int ID_HELP_TABLE = 20000;
inline constexpr int ID_HELP_SUBTABLE = 20001;
inline constexpr int kHelpPanelOffset = 20000;
inline constexpr int HELP_PANEL_MAIN = 21000;
inline constexpr const char* kHelpWindowTitle = "Vyrlume Help";

constexpr int helpPanelOf(int menuId) { return menuId + kHelpPanelOffset; }

// Dialogs: F1 in a dialog shows the panel of its identifier plus kHelpPanelOffset as well
// (helpPanelOf(2110) = 22110), so a dialog's panel never meets a menu item's (21xxx).
// The Lines and Names dialogs' buttons.
inline constexpr int DID_ON = DID_OK;
inline constexpr int DID_OFF = DID_CANCEL;
// The Zoom dialog's scale under its slider (ticks and the texts 0 to 180).
inline constexpr const char* kZoomScaleName = "2322scale";

// The Telescope setup dialog: the link and its settings.
inline constexpr int IDD_TELESCOPE_SETUP = 2650;
inline constexpr int IDC_SETUP_KEY_CODES = 2651;
inline constexpr int IDC_SETUP_LX200 = 2652;
inline constexpr int IDC_SETUP_INDI = 2653;
inline constexpr int IDC_SETUP_PORT = 2654;
inline constexpr int IDC_SETUP_SPEED = 2655;
inline constexpr int IDC_SETUP_HOST = 2656;
inline constexpr int IDC_SETUP_INDI_PORT = 2657;
inline constexpr int IDC_SETUP_DEVICE = 2658;
inline constexpr int IDC_SETUP_LIST_DEVICES = 2659;
inline constexpr int IDC_SETUP_STATUS = 2660;

}  // namespace vyr::res
