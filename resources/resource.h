/* Names and control ids of the resources in VELMRES.DLL, grouped by dialog.
 * Both the resource scripts and the program take them from here. Plain #defines only:
 * the resource compiler reads this file too. Resource names are strings, so the program
 * passes them straight to the loading calls (LoadMenu(hLib, MENU_DEMOMENU), ...).
 * A control that the program never addresses carries IDC_STATIC. */
#ifndef VELMRES_RESOURCE_H
#define VELMRES_RESOURCE_H

#define IDC_STATIC (-1)

/* ---- Main window ---------------------------------------------------------------- */
#define MENU_DEMOMENU  "DEMOMENU"
#define ACCEL_VELMORAN "VELMORAN"
#define BMP_DEMOBACK   "DEMOBACK"
#define ICON_VELMICON  "VELMICON"
#define ICON_DEMOICON  "DEMOICON"

/* Menu commands. A List command is its Modify command plus 1000. */
#define IDM_LOADTEMPL        1050
#define IDM_NEWTEMPL         1100
#define IDM_EDITTEMPL        1150
#define IDM_ERRORREPORT      1200
#define IDM_CHANGESERVER     1250
#define IDM_EXIT             1300
#define IDM_ADD_LIST         2050
#define IDM_ADD_INDIVIDUAL   2060
#define IDM_ADD_RUNBATCH     2070
#define IDM_VIEW_BATCH       2080
#define IDM_VIEW_CREATED     2150
#define IDM_VIEW_NOTCREATED  2200
#define IDM_VIEW_MODIFIED    2250
#define IDM_DEL_LIST         3050
#define IDM_DEL_GROUP        3100
#define IDM_DEL_DISABLED     3150
#define IDM_DEL_EXPIRED      3200
#define IDM_DEL_DIRECTORIES  3250
#define IDM_VIEW_DELETED     3297
#define IDM_VIEW_NOTDELETED  3298
#define IDM_DEL_INDIVIDUAL   3300
#define IDM_VIEW_DELDIRS     3350
#define IDM_MOD_LIST         4049
#define IDM_MOD_ALL          4050
#define IDM_MOD_GROUP        4100
#define IDM_MOD_EXPIRATION   4150
#define IDM_MOD_LOGIN        4200
#define IDM_MOD_DISABLED     4201
#define IDM_MOD_INDIVIDUAL   4250
#define IDM_LIST_LIST        5049
#define IDM_LIST_ALL         5050
#define IDM_LIST_GROUP       5100
#define IDM_LIST_EXPIRATION  5150
#define IDM_LIST_LOGIN       5200
#define IDM_LIST_DISABLED    5201
#define IDM_LIST_INDIVIDUAL  5250
#define IDM_VIEW_MODLIST     5300
#define IDM_VIEW_FILE        5301
#define IDM_HELP_CONTENTS    6050
#define IDM_HELP_ABOUT       6150

/* ---- DLG_ABOUT: the About box ------------------------------------------------------ */
#define DLG_ABOUT "DLG_ABOUT"

/* ---- DLG_ADDUSER, DLG_ADDUSERI: the adding options --------------------------------- */
#define DLG_ADDUSER  "DLG_ADDUSER"
#define DLG_ADDUSERI "DLG_ADDUSERI"
#define IDC_ADD_TEMPLATES     100   /* DLG_ADDUSERI: the template titles */
#define IDC_ADD_TEMPLFILE     104   /* the loaded template file, shortened */
#define IDC_ADD_APPEND        105   /* append created accounts to MASTER.RPT */
#define IDC_ADD_BYUSERNAME    201   /* verify accounts by username supplied */
#define IDC_ADD_BYFULLNAME    202   /* ... by full name */
#define IDC_ADD_PWSAME        203   /* passwords: same as username */
#define IDC_ADD_PWALGORITHM   204   /* passwords: by the password algorithm */
#define IDC_ADD_LISTFILE      205   /* DLG_ADDUSER: the user list file */
#define IDC_ADD_ALGORITHM     206   /* opens DLG_USERALG */
#define IDC_ADD_REALRUN       211
#define IDC_ADD_MOCKRUN       212
#define IDC_ADD_PWSUPPLIED    214
#define IDC_ADD_EDITLIST      215   /* DLG_ADDUSER: edit the list file */
#define IDC_ADD_BROWSE        216   /* DLG_ADDUSER: choose the list file */
#define IDC_ADD_DONTMODIFY    220   /* an account that exists is left alone */
#define IDC_ADD_APPLYTEMPL    221   /* ... or gets the template */
#define IDC_ADD_HELP          2001
#define IDC_ADD_LASTNAME      2003  /* DLG_ADDUSERI: the person */
#define IDC_ADD_TABS          2006  /* DLG_ADDUSER: field delimiters */
#define IDC_ADD_COMMAS        2007
#define IDC_ADD_SPACES        2008
#define IDC_ADD_NUMSPACESLBL  2009
#define IDC_ADD_NUMSPACES     2010
#define IDC_ADD_SAMPLELBL     2011  /* "Sample User:" */
#define IDC_ADD_SAMPLE        2012  /* the sample username */
#define IDC_ADD_FIRSTNAME     2022
#define IDC_ADD_MIDDLENAME    2024
#define IDC_ADD_USERNAME      2025
#define IDC_ADD_USERNAMELBL   2026
#define IDC_ADD_PASSWORD      2027
#define IDC_ADD_PASSWORDLBL   2028

/* ---- DLG_CHANGEPWD: a new password for one account ------------------------------- */
#define DLG_CHANGEPWD "DLG_CHANGEPWD"
#define IDC_CHPWD_NEW     100
#define IDC_CHPWD_RETYPE  101
#define IDC_CHPWD_HELP    9999

/* ---- DLG_CR_EXPIR, DLG_CR_LOGIN, DLG_CR_TODAY: a date ------------------------------ */
#define DLG_CR_EXPIR "DLG_CR_EXPIR"
#define DLG_CR_LOGIN "DLG_CR_LOGIN"
#define DLG_CR_TODAY "DLG_CR_TODAY"
#define IDC_CRDATE_MONTH   103
#define IDC_CRDATE_PROMPT  104
#define IDC_CRDATE_DAY     110
#define IDC_CRDATE_YEAR    111
#define IDC_CRDATE_HELP    112

/* ---- DLG_CR_GROUP: a group of the server ------------------------------------------- */
#define DLG_CR_GROUP "DLG_CR_GROUP"
#define IDC_CRGROUP_GROUPS  201
#define IDC_CRGROUP_HELP    202

/* ---- DLG_DUPTEMPL: the title of a duplicated template ----------------------------- */
#define DLG_DUPTEMPL "DLG_DUPTEMPL"
#define IDC_DUPTEMPL_TITLE  100
#define IDC_DUPTEMPL_HELP   9999

/* ---- DLG_EN_PATH, DLG_EN_BATCH: login script and batch file ---------------------- */
#define DLG_EN_PATH  "DLG_EN_PATH"
#define DLG_EN_BATCH "DLG_EN_BATCH"
#define IDC_ENFILE_NAME    201
#define IDC_ENFILE_HELP    203
#define IDC_ENFILE_EDIT    204
#define IDC_ENFILE_BROWSE  205

/* ---- DLG_EN_GROUP: the groups an account belongs to ------------------------------ */
#define DLG_EN_GROUP "DLG_EN_GROUP"
#define IDC_ENGROUP_CREATE     103
#define IDC_ENGROUP_OVERWRITE  104   /* remove the other groups belonged to */
#define IDC_ENGROUP_INSERT     106
#define IDC_ENGROUP_DELETE     107
#define IDC_ENGROUP_HELP       109
#define IDC_ENGROUP_CHOSEN     110   /* "Groups Belong To" */
#define IDC_ENGROUP_AVAILABLE  201

/* ---- DLG_EN_HOME: the home directory base ---------------------------------------- */
#define DLG_EN_HOME "DLG_EN_HOME"
#define IDC_ENHOME_PATH    201
#define IDC_ENHOME_HELP    202
#define IDC_ENHOME_BROWSE  203

/* ---- DLG_EN_VOL, DLG_VRESTR: volume space limits ----------------------------------- */
#define DLG_EN_VOL "DLG_EN_VOL"
#define IDC_ENVOL_EDIT       103
#define IDC_ENVOL_OVERWRITE  104   /* remove the other volume restrictions */
#define IDC_ENVOL_HELP       109
#define IDC_ENVOL_VOLUMES    110
#define DLG_VRESTR "DLG_VRESTR"
#define IDC_VRESTR_HELP      101
#define IDC_VRESTR_LIMITED   103   /* "Limit Volume Space?" */
#define IDC_VRESTR_LIMITLBL  104
#define IDC_VRESTR_LIMIT     105
#define IDC_VRESTR_UNIT      106

/* ---- DLG_GC_RESTR: the restrictions a list run shows ------------------------------ */
#define DLG_GC_RESTR "DLG_GC_RESTR"
#define IDC_GCRESTR_ACCTEXPIRY  103
#define IDC_GCRESTR_FULLNAME    104
#define IDC_GCRESTR_DISABLED    106
#define IDC_GCRESTR_PWEXPIRY    107
#define IDC_GCRESTR_GRALLOWED   108
#define IDC_GCRESTR_GRREMAIN    109
#define IDC_GCRESTR_MAXCONN     110
#define IDC_GCRESTR_MINPWLEN    111
#define IDC_GCRESTR_PWDAYS      112
#define IDC_GCRESTR_SCREEN      114
#define IDC_GCRESTR_FILE        115
#define IDC_GCRESTR_VOLUMES     120
#define IDC_GCRESTR_BALANCE     121
#define IDC_GCRESTR_GROUPS      122
#define IDC_GCRESTR_REQPW       150
#define IDC_GCRESTR_UNIQPW      151
#define IDC_GCRESTR_SELECTALL   152
#define IDC_GCRESTR_CLEARALL    153
#define IDC_GCRESTR_HELP        5201

/* ---- DLG_GC_SURE: delete for real or a mock run ---------------------------------- */
#define DLG_GC_SURE "DLG_GC_SURE"
#define IDC_GCSURE_HELP      101
#define IDC_GCSURE_WARNING   102
#define IDC_GCSURE_TRUSTEES  103
#define IDC_GCSURE_RUNTYPE   104
#define IDC_GCSURE_DELETE    105
#define IDC_GCSURE_MOCK      106

/* ---- DLG_VIEWLIST, DLG_GOTOPAGE: the report viewer ----------------------------- */
#define DLG_VIEWLIST "DLG_VIEWLIST"
#define IDC_VIEW_TEXT      103
#define IDC_VIEW_PREV      5601
#define IDC_VIEW_NEXT      5602
#define IDC_VIEW_BEGIN     5603
#define IDC_VIEW_END       5604
#define IDC_VIEW_FRAME     5605
#define IDC_VIEW_PAGE      5606   /* "page/pages" */
#define IDC_VIEW_GOTO      5610
#define DLG_GOTOPAGE "DLG_GOTOPAGE"
#define IDC_GOTO_PAGE      100

/* ---- DLG_IDDTEMPL, DLG_IDDTEMPL_2: the summary of a change record --------------- */
/* DLG_IDDTEMPL_2 (template editing) adds the paths and their three buttons. */
#define DLG_IDDTEMPL   "DLG_IDDTEMPL"
#define DLG_IDDTEMPL_2 "DLG_IDDTEMPL_2"
#define IDC_SUM_HELP          101
#define IDC_SUM_FILE          128   /* output choice */
#define IDC_SUM_SCREEN        129
#define IDC_SUM_OUTPUT        149
#define IDC_SUM_VOLUMEBTN     150
#define IDC_SUM_ACCTEXPIRY    503
#define IDC_SUM_PWEXPIRY      505
#define IDC_SUM_GRALLOWED     507
#define IDC_SUM_GRREMAIN      509
#define IDC_SUM_MAXCONN       511
#define IDC_SUM_REQPW         513
#define IDC_SUM_MINPWLEN      515
#define IDC_SUM_PWDAYS        517
#define IDC_SUM_PWPERIODIC    519
#define IDC_SUM_UNIQPW        521
#define IDC_SUM_BALANCE       523
#define IDC_SUM_LOWLIMIT      525
#define IDC_SUM_ADDBALANCE    527
#define IDC_SUM_STATUS        529
#define IDC_SUM_VOLUMES       530
#define IDC_SUM_GROUPS        531
#define IDC_SUM_CONNBTN       532
#define IDC_SUM_PASSWORDBTN   533
#define IDC_SUM_ACCOUNTBTN    534
#define IDC_SUM_HOMEBTN       535
#define IDC_SUM_LOGINBTN      536
#define IDC_SUM_BATCHBTN      537
#define IDC_SUM_HOME          541
#define IDC_SUM_LOGIN         542
#define IDC_SUM_BATCH         543
#define IDC_SUM_USETEMPL      544
#define IDC_SUM_GROUPBTN      1501

/* ---- DLG_IDDACT: account restrictions ----------------------------------------------- */
#define DLG_IDDACT "DLG_IDDACT"
#define IDC_ACT_DATELBL      101
#define IDC_ACT_MONTHLBL     102
#define IDC_ACT_MONTH        103
#define IDC_ACT_DAYLBL       104
#define IDC_ACT_DAY          105
#define IDC_ACT_YEARLBL      106
#define IDC_ACT_YEAR         107
#define IDC_ACT_NOEXPIRY     108
#define IDC_ACT_DAYSLBL      109
#define IDC_ACT_DAYS         110   /* days before the account expires */
#define IDC_ACT_ENABLED      125
#define IDC_ACT_DISABLED     126
#define IDC_ACT_REMAIN       127
#define IDC_ACT_BALANCE      141
#define IDC_ACT_LOWLIMITLBL  142
#define IDC_ACT_LOWLIMIT     143
#define IDC_ACT_UNLIMITED    144   /* credit unlimited */
#define IDC_ACT_ADDBALANCE   147
#define IDC_ACT_HELP         9999

/* ---- DLG_IDDPWD: password restrictions ---------------------------------------------- */
#define DLG_IDDPWD "DLG_IDDPWD"
#define IDC_PWD_DATELBL      108
#define IDC_PWD_MONTHLBL     109
#define IDC_PWD_MONTH        110
#define IDC_PWD_DAYLBL       111
#define IDC_PWD_DAY          112
#define IDC_PWD_YEARLBL      113
#define IDC_PWD_YEAR         114
#define IDC_PWD_MINLENLBL    121
#define IDC_PWD_MINLEN       122
#define IDC_PWD_DAYSLBL      123
#define IDC_PWD_DAYS         124
#define IDC_PWD_CHANGE       125   /* opens DLG_CHANGEPWD */
#define IDC_PWD_REQUIRED     702
#define IDC_PWD_PERIODIC     705
#define IDC_PWD_UNIQUE       706
#define IDC_PWD_HELP         9999

/* ---- DLG_IDDCONN: connection restrictions ------------------------------------------- */
#define DLG_IDDCONN "DLG_IDDCONN"
#define IDC_CONN_SERVERCONNS  16    /* connections the server supports */
#define IDC_CONN_GRUNLIMITED  114
#define IDC_CONN_GRALLOWLBL   115
#define IDC_CONN_GRALLOWED    116
#define IDC_CONN_GRREMAINLBL  117
#define IDC_CONN_GRREMAIN     118
#define IDC_CONN_MAXCONNLBL   119
#define IDC_CONN_MAXCONN      120
#define IDC_CONN_UNLIMITED    121
#define IDC_CONN_HELP         9999

/* ---- DLG_MYIO: open, save and directory dialogs ---------------------------------- */
#define DLG_MYIO "DLG_MYIO"
#define IDC_IO_NAME      101
#define IDC_IO_FILES     102
#define IDC_IO_DIRS      103
#define IDC_IO_PATH      104   /* the listed path, shortened */
#define IDC_IO_LISTPATH  105   /* hidden: receives the listed path */
#define IDC_IO_NAMELBL   201
#define IDC_IO_FILESLBL  202
#define IDC_IO_DIRSLBL   203
#define IDC_IO_HELP      9999

/* ---- DLG_NEWGROUP: create a group on the server ---------------------------------- */
#define DLG_NEWGROUP "DLG_NEWGROUP"
#define IDC_NEWGROUP_NAME  201
#define IDC_NEWGROUP_HELP  202

/* ---- DLG_PELLIXOR: run the batch files -------------------------------------------- */
#define DLG_PELLIXOR "DLG_PELLIXOR"
#define IDC_BATCH_CREATED  201   /* the created-accounts report */
#define IDC_BATCH_HELP     202
#define IDC_BATCH_BROWSE   203
#define IDC_BATCH_DRIVE    204
#define IDC_BATCH_VERBOSE  205

/* ---- DLG_SELTEMPL, DLG_TEMPL: templates of a file -------------------------------- */
#define DLG_SELTEMPL "DLG_SELTEMPL"
#define DLG_TEMPL    "DLG_TEMPL"
#define IDC_TEMPL_TITLES     100
#define IDC_TEMPL_EDIT       101
#define IDC_TEMPL_DELETE     102
#define IDC_TEMPL_DUPLICATE  103
#define IDC_TEMPL_FILE       104
#define IDC_TEMPL_HELP       9999

/* ---- DLG_SELUSER: one account by name or pattern ---------------------------------- */
#define DLG_SELUSER "DLG_SELUSER"
#define IDC_SELUSER_STOP     100
#define IDC_SELUSER_RESULTS  101
#define IDC_SELUSER_NAME     102
#define IDC_SELUSER_HELP     9999

/* ---- DLG_SERVER: the server to work on --------------------------------------------- */
#define DLG_SERVER "DLG_SERVER"
#define IDC_SERVER_NAMES  201
#define IDC_SERVER_HELP   202

/* ---- DLG_STATUS: progress of delete, modify and list runs ----------------------- */
#define DLG_STATUS "DLG_STATUS"
#define IDC_STATUS_CATEGORY  201
#define IDC_STATUS_ITEM      202
#define IDC_STATUS_ERROR     203
#define IDC_STATUS_TEXT      204

/* ---- DLG_USERALG: the username algorithm ------------------------------------------ */
#define DLG_USERALG "DLG_USERALG"
#define BMP_UPARROW     "UPARROW"
#define BMP_UPARROW_H   "UPARROW_H"
#define BMP_DOWNARROW   "DOWNARROW"
#define BMP_DOWNARROW_H "DOWNARROW_H"
#define IDC_ALG_FIRSTCHARS    107
#define IDC_ALG_MIDDLECHARS   108
#define IDC_ALG_LASTCHARS     109
#define IDC_ALG_FIRSTORDER    110
#define IDC_ALG_MIDDLEORDER   111
#define IDC_ALG_LASTORDER     112
#define IDC_ALG_REPLFIRST     113
#define IDC_ALG_REPLMIDDLE    114
#define IDC_ALG_REPLLAST      115
#define IDC_ALG_SAMPLE3       127   /* the three-part sample name */
#define IDC_ALG_SAMPLE2       128   /* the two-part sample name */
#define IDC_ALG_USERNAME3     129
#define IDC_ALG_USERNAME2     130
#define IDC_ALG_NEXT          131
#define IDC_ALG_STANDARD      132
#define IDC_ALG_FIRSTCHARS_UP      1071   /* arrow pairs: up, down */
#define IDC_ALG_FIRSTCHARS_DOWN    1072
#define IDC_ALG_MIDDLECHARS_UP     1081
#define IDC_ALG_MIDDLECHARS_DOWN   1082
#define IDC_ALG_LASTCHARS_UP       1091
#define IDC_ALG_LASTCHARS_DOWN     1092
#define IDC_ALG_FIRSTORDER_UP      1101
#define IDC_ALG_FIRSTORDER_DOWN    1102
#define IDC_ALG_MIDDLEORDER_UP     1111
#define IDC_ALG_MIDDLEORDER_DOWN   1112
#define IDC_ALG_LASTORDER_UP       1121
#define IDC_ALG_LASTORDER_DOWN     1122
#define IDC_ALG_HELP               2001

/* ---- DLG_USERIRPT: progress of an adding run --------------------------------------- */
#define DLG_USERIRPT "DLG_USERIRPT"
#define IDC_ADDRPT_USERNAME  201
#define IDC_ADDRPT_PASSWORD  202
#define IDC_ADDRPT_ERROR     203
#define IDC_ADDRPT_STATUS    204
#define IDC_ADDRPT_FULLNAME  205
#define IDC_ADDRPT_TEMPLATE  206
#define IDC_ADDRPT_COUNTS    207   /* people read, created, not created, modified */

#endif /* VELMRES_RESOURCE_H */
