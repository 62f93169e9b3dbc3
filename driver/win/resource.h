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
