// Control ids and help contexts of the driver's dialogs, for brivane.rc and the code.
#pragma once

// Every dialog
#define IDC_HELP_BUTTON 2304

// NOLOAD
#define IDC_NOLOAD_DISABLE 301
#define IDC_NOLOAD_TEXT 302

// ATTACH and DETACH
#define IDC_SERVER 104
#define IDC_PASSWORD 105
#define IDC_USER 106

// RESTORE, ATTACHME and PERMANENT
#define IDC_RESTORE_LOCAL 361
#define IDC_RESTORE_REMOTE 207
#define IDC_ATTACHME_SERVER 132
#define IDC_ATTACHME_USER 145
#define IDC_ATTACHME_PASSWORD 149
#define IDC_PERMANENT_LIST 169
#define IDC_PERMANENT_DELETE 142
#define IDC_PERMANENT_CLOSE 200
// MAP and BROWCON
#define IDC_MAP_CLOSE 200
#define IDC_MAP_MAP 202
#define IDC_MAP_DELETE 203
#define IDC_MAP_BROWSE 204
#define IDC_MAP_SETROOT 205
#define IDC_MAP_LIST 206
#define IDC_MAP_PATH 207
#define IDC_MAP_PERMBITMAP 171
#define IDC_MAP_PERMANENT 234
#define IDC_BROWSE_PATH 101
#define IDC_BROWSE_DIRS 115
#define IDC_BROWSE_VOLUMES 116
#define IDC_BROWSE_ATTACH 126
#define IDC_BROWSE_DETACH 127
// The command the RESTORE dialog posts itself to start its work.
#define IDM_RESTORE_RUN 2989
