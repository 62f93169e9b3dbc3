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
// The command the RESTORE dialog posts itself to start its work.
#define IDM_RESTORE_RUN 2989

// QUICK and HOTKEY
#define IDC_QUICK_MAP 150
#define IDC_QUICK_PRINTERS 137
#define IDC_QUICK_ATTACH 126
#define IDC_QUICK_DETACH 127
#define IDC_QUICK_OPTIONS 152
#define IDC_QUICK_PERMANENT 170
#define IDC_QUICK_HOTKEY 153
#define IDC_QUICK_CLOSE 200
#define IDC_HOTKEY_F1 155
#define IDC_HOTKEY_F12 166
#define IDC_HOTKEY_DISABLE 168
