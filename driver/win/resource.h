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

// PROPERTY: the name (or the count of names), the details and the attribute controls
#define IDC_PROPERTY_ARCHIVED 352
#define IDC_PROPERTY_CREATED 355
#define IDC_PROPERTY_DELETE_INHIBIT 356
#define IDC_PROPERTY_NAME 358
#define IDC_PROPERTY_SIZE 359
#define IDC_PROPERTY_OWNER 362
#define IDC_PROPERTY_PURGE_IMMEDIATE 363
#define IDC_PROPERTY_RENAME_INHIBIT 366
#define IDC_PROPERTY_SHARABLE 367
#define IDC_PROPERTY_TRANSACTIONAL 369
#define IDC_PROPERTY_UPDATED 370
#define IDC_PROPERTY_ACCESSED 371
