/*
 * Runs the entry dialogs: groups, new group, volumes and the per-volume limit, home directory, and
 * login script or batch path. Each runX function builds a params struct holding a copy of the
 * DialogHost plus that dialog's form, and passes its address through `run` to DialogBoxParamA.
 * WM_INITDIALOG keeps it with keepDialogData, and the handlers read it back with dialogData. The
 * groups and volumes dialogs keep their edits in the form until OK, when apply writes them into
 * gchange. Dialogs opened from inside another (new group, volume limit, error log) get
 * host.ownedBy(hDlg).
 */
#include "entry_dialogs.h"

#include "editfile.h"
#include "help_window.h"
#include "myio_dialog.h"
#include "newgroup.h"
#include "progress_dialog.h"
#include "resource.h"
#include "selection.h"

namespace velm::win {
namespace {

// The menu item for which the overwrite box is forced on.
constexpr int16_t kModifyIndividual = IDM_MOD_INDIVIDUAL;
// New group names are cut to this many characters before createNewGroup sees them.
constexpr std::size_t kNewGroupFieldLimit = 79;

// Collects the names the readers report; their selection requests are ignored, since the lists are
// filled from the forms.
class VectorList : public DialogList {
 public:
  std::vector<std::string> names;
  void addString(const std::string& name) override { names.push_back(name); }
  void selectString(const std::string&) override {}
};

// 1 only when the dialog ended with 1; Cancel, close and a failed DialogBoxParamA (-1) give 0.
int run(const DialogHost& host, const char* name, DLGPROC proc, void* params) {
  const INT_PTR r = DialogBoxParamA(host.resources, name, host.owner, proc,
                                    reinterpret_cast<LPARAM>(params));
  return r == 1 ? 1 : 0;
}

// The topic follows menuNumber, so one Help button serves whichever command opened the dialog.
void entryHelp(HWND hDlg, const DialogHost& host) {
  showHelpTopic(hDlg, forms::entryHelpContext(host.state().menuNumber));
}

// "Remove Other ... Belonged To": fixed on for Modify > Individual User (the lists shown
// are the account's own and replace them), else as the record says.
void initOverwriteBox(HWND hDlg, int id, const DialogHost& host, int16_t overwrite) {
  // Greyed as well, so it cannot be cleared.
  if (host.state().menuItem == kModifyIndividual) {
    tick(hDlg, id, true);
    enableItem(hDlg, id, false);
  } else {
    // Otherwise ticked only when the record's value is exactly 1.
    tick(hDlg, id, overwrite == 1);
  }
}

// Greys the button `id`. A button that holds the keyboard focus when it goes grey leaves
// the dialog without one (Return and Tab then reach nothing): the focus goes to the list
// `list` first.
void greyButton(HWND hDlg, int id, int list) {
  const HWND button = GetDlgItem(hDlg, id);
  // With lParam TRUE, wParam is the handle of the control that gets the focus; the focus moves
  // before the button goes grey.
  if (button != nullptr && GetFocus() == button)
    SendMessageA(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, list)), TRUE);
  enableItem(hDlg, id, false);
}

// ---- DLG_EN_GROUP

struct GroupsParams {
  DialogHost host;
  // Holds the chosen and available group lists until OK.
  forms::GroupsForm form;
};

// Both lists are refilled from the form after each change, which drops their selections; Insert
// and Delete are greyed before each change and come back on the next LBN_SELCHANGE.
void showGroups(HWND hDlg, const GroupsParams& p) {
  fillListBox(hDlg, IDC_ENGROUP_CHOSEN, p.form.chosen());
  fillListBox(hDlg, IDC_ENGROUP_AVAILABLE, p.form.available());
}

INT_PTR groupsInit(HWND hDlg, LPARAM lParam) {
  // Insert and Delete start grey until a list entry is selected.
  auto* p = keepDialogData<GroupsParams>(hDlg, lParam);
  centreOnOwner(hDlg);
  enableItem(hDlg, IDC_ENGROUP_INSERT, false);
  enableItem(hDlg, IDC_ENGROUP_DELETE, false);
  const CHANGES& c = p->host.state().gchange;
  initOverwriteBox(hDlg, IDC_ENGROUP_OVERWRITE, p->host, c.overwriteGroups);
  VectorList groups;
  getAllGroupNames(p->host.state(), groups, 0);
  p->form.open(c, std::move(groups.names));
  showGroups(hDlg, *p);
  return TRUE;
}

// With no selection the insert stops, unless the chosen list already holds kMaxGroups, in which
// case form.insert is called with "" so that its refusal is shown.
void groupsInsert(HWND hDlg, GroupsParams& p) {
  greyButton(hDlg, IDC_ENGROUP_INSERT, IDC_ENGROUP_AVAILABLE);
  const std::string name = selectedListText(hDlg, IDC_ENGROUP_AVAILABLE);
  // Ten groups are refused whatever is selected.
  if (name.empty() && p.form.chosen().size() < static_cast<std::size_t>(kMaxGroups)) return;
  const forms::Notice n = p.form.insert(name);
  // A refusal shows its notice and leaves both lists as they were.
  if (!n.empty()) {
    showNotice(p.host, n);
    return;
  }
  showGroups(hDlg, p);
}

// Nothing happens when no chosen group is selected.
void groupsDelete(HWND hDlg, GroupsParams& p) {
  greyButton(hDlg, IDC_ENGROUP_DELETE, IDC_ENGROUP_CHOSEN);
  const std::string name = selectedListText(hDlg, IDC_ENGROUP_CHOSEN);
  if (name.empty()) return;
  p.form.remove(name);
  showGroups(hDlg, p);
}

// The new group dialog is owned by this one; a name joins the available list only when that dialog
// returned 1 with a non-empty name.
void groupsCreate(HWND hDlg, GroupsParams& p) {
  std::string created;
  if (runNewGroupDialog(p.host.ownedBy(hDlg), created) != 1 || created.empty()) return;
  p.form.addAvailable(created);
  showGroups(hDlg, p);
}

// A selection in the available list enables Insert and greys Delete, and the reverse for the
// chosen list; a double click does what that list's button does.
void groupsListNotice(HWND hDlg, int list, WORD code) {
  auto* p = dialogData<GroupsParams>(hDlg);
  if (p == nullptr) return;
  const bool available = list == IDC_ENGROUP_AVAILABLE;
  if (code == LBN_SELCHANGE) {
    enableItem(hDlg, IDC_ENGROUP_INSERT, available);
    enableItem(hDlg, IDC_ENGROUP_DELETE, !available);
  } else if (code == LBN_DBLCLK) {
    if (available)
      groupsInsert(hDlg, *p);
    else
      groupsDelete(hDlg, *p);
  }
}

// ---- DLG_NEWGROUP

struct NewGroupParams {
  DialogHost host;
  // The caller's string: cleared at opening and on Cancel, set only once the group is created.
  std::string* created;
};

INT_PTR newGroupInit(HWND hDlg, LPARAM lParam) {
  auto* p = keepDialogData<NewGroupParams>(hDlg, lParam);
  centreOnOwner(hDlg);
  p->created->clear();
  // OK stays grey until the name field's EN_CHANGE finds text in it.
  enableItem(hDlg, IDOK, false);
  return TRUE;
}

// NameTooLong clears the field and stays open; Failed offers the error log (owned by this dialog)
// and stays open; only Created stores the name and ends with 1.
void newGroupOk(HWND hDlg) {
  auto* p = dialogData<NewGroupParams>(hDlg);
  std::string name = itemText(hDlg, IDC_NEWGROUP_NAME);
  if (name.size() > kNewGroupFieldLimit) name.resize(kNewGroupFieldLimit);
  const forms::NewGroupResult r = forms::createNewGroup(p->host.state(), name);
  switch (r.outcome) {
    case forms::NewGroupOutcome::NameTooLong:
      setItemText(hDlg, IDC_NEWGROUP_NAME, "");
      showNotice(p->host, {r.message, MbIcon::Information});
      return;
    case forms::NewGroupOutcome::Failed:
      offerErrorLog(p->host.ownedBy(hDlg), forms::errorLogQuestion(r.message));
      return;
    case forms::NewGroupOutcome::Created:
      showNotice(p->host, {r.message, MbIcon::Information, IDS_SUCCESS});
      *p->created = name;
      EndDialog(hDlg, 1);
      return;
  }
}

void newGroupCancel(HWND hDlg) {
  // The params can be missing when WM_CLOSE comes before WM_INITDIALOG.
  if (auto* p = dialogData<NewGroupParams>(hDlg)) p->created->clear();
  EndDialog(hDlg, 0);
}

// ---- DLG_EN_VOL and DLG_VRESTR

struct VolumesParams {
  DialogHost host;
  forms::VolumesForm form;
};

struct LimitParams {
  DialogHost host;
  // The volumes dialog's form; `volume` indexes its volumes().
  forms::VolumesForm* form;
  std::size_t volume;
  // Kept so that clearing and ticking the box again brings the last typed number back.
  int32_t tvrestr = 0;  // the limit last typed
};

void enableLimit(HWND hDlg, bool on) {
  for (int id : {IDC_VRESTR_LIMITLBL, IDC_VRESTR_LIMIT, IDC_VRESTR_UNIT}) enableItem(hDlg, id, on);
}

// The caption comes from the volume's name. kNoLimit leaves the box clear, the limit controls grey
// and tvrestr at 0; any other value is ticked and shown.
INT_PTR limitInit(HWND hDlg, LPARAM lParam) {
  auto* p = keepDialogData<LimitParams>(hDlg, lParam);
  centreOnOwner(hDlg);
  SetWindowTextA(hDlg, forms::volumeLimitCaption(p->form->volumes().at(p->volume)).c_str());
  const uint32_t limit = p->form->limit(p->volume);
  const bool limited = limit != forms::kNoLimit;
  tick(hDlg, IDC_VRESTR_LIMITED, limited);
  enableLimit(hDlg, limited);
  p->tvrestr = limited ? static_cast<int32_t>(limit) : 0;
  if (limited) setItemText(hDlg, IDC_VRESTR_LIMIT, std::to_string(limit));
  return TRUE;
}

// Ticking shows tvrestr (0 when nothing was typed yet); clearing empties the field.
void limitTicked(HWND hDlg) {
  auto* p = dialogData<LimitParams>(hDlg);
  if (p == nullptr) return;
  const bool on = isTicked(hDlg, IDC_VRESTR_LIMITED);
  enableLimit(hDlg, on);
  setItemText(hDlg, IDC_VRESTR_LIMIT, on ? std::to_string(p->tvrestr) : std::string());
}

// Each edit is checked; a refused text clears the field and shows the notice, otherwise its number
// becomes tvrestr.
void limitField(HWND hDlg) {
  auto* p = dialogData<LimitParams>(hDlg);
  if (p == nullptr) return;
  const std::string text = itemText(hDlg, IDC_VRESTR_LIMIT);
  const forms::LimitFieldCheck check = forms::checkLimitField(text);
  if (check.cleared) {
    setItemText(hDlg, IDC_VRESTR_LIMIT, "");
    showNotice(p->host, check.notice);
    return;
  }
  p->tvrestr = forms::fieldNumber(text);
}

// acceptLimit reads the tick and the text. A refusal shows its notice and keeps the dialog open;
// an accepted limit goes into the volumes form, not gchange, which changes only when the volumes
// dialog's OK applies the form.
void limitOk(HWND hDlg) {
  auto* p = dialogData<LimitParams>(hDlg);
  forms::Notice n;
  const std::optional<uint32_t> limit =
      forms::acceptLimit(isTicked(hDlg, IDC_VRESTR_LIMITED), itemText(hDlg, IDC_VRESTR_LIMIT), n);
  if (!limit) {
    showNotice(p->host, n);
    return;
  }
  p->form->setLimit(p->volume, *limit);
  EndDialog(hDlg, 1);
}

// Edit stays grey until a volume is selected. The list box is filled from form.volumes(), so its
// indexes match the form's.
INT_PTR volumesInit(HWND hDlg, LPARAM lParam) {
  auto* p = keepDialogData<VolumesParams>(hDlg, lParam);
  centreOnOwner(hDlg);
  enableItem(hDlg, IDC_ENVOL_EDIT, false);
  const CHANGES& c = p->host.state().gchange;
  initOverwriteBox(hDlg, IDC_ENVOL_OVERWRITE, p->host, c.overwriteVolumes);
  VectorList list;
  std::vector<std::string> volumes;
  getAllVolumeNames(p->host.state(), list, 0, volumes);
  p->form.open(c, volumes);
  fillListBox(hDlg, IDC_ENVOL_VOLUMES, p->form.volumes());
  return TRUE;
}

// The list box index is used as the volume index, so it is checked against the form's size first.
// The limit dialog's result is not needed: its OK has already written the form.
void volumesEdit(HWND hDlg) {
  auto* p = dialogData<VolumesParams>(hDlg);
  const LRESULT k = SendDlgItemMessageA(hDlg, IDC_ENVOL_VOLUMES, LB_GETCURSEL, 0, 0);
  if (p == nullptr || k == LB_ERR || static_cast<std::size_t>(k) >= p->form.volumes().size()) return;
  LimitParams limit{p->host.ownedBy(hDlg), &p->form, static_cast<std::size_t>(k)};
  run(limit.host, DLG_VRESTR, VRESTRMSGPROC, &limit);
}

void volumesListNotice(HWND hDlg, WORD code) {
  // Edit is enabled whenever some volume is selected; a double click opens the limit dialog at
  // once.
  if (code == LBN_SELCHANGE)
    enableItem(hDlg, IDC_ENVOL_EDIT,
               SendDlgItemMessageA(hDlg, IDC_ENVOL_VOLUMES, LB_GETCURSEL, 0, 0) != LB_ERR);
  else if (code == LBN_DBLCLK)
    volumesEdit(hDlg);
}

// ---- DLG_EN_HOME

struct HomeParams {
  DialogHost host;
};

INT_PTR homeInit(HWND hDlg, LPARAM lParam) {
  auto* p = keepDialogData<HomeParams>(hDlg, lParam);
  centreOnOwner(hDlg);
  // The field starts from the home directory in the change record.
  setItemText(hDlg, IDC_ENHOME_PATH, p->host.state().gchange.dirHome);
  return TRUE;
}

// acceptHome may ask to create the directory; No keeps the dialog open, Yes calls createHome.
// Failed offers the error log and stays open; any other result shows its notice and ends with 1.
void homeOk(HWND hDlg) {
  auto* p = dialogData<HomeParams>(hDlg);
  const std::string field = itemText(hDlg, IDC_ENHOME_PATH);
  forms::HomeResult r = forms::acceptHome(p->host.state(), field);
  if (r.step == forms::HomeStep::AskCreate) {
    if (showNotice(p->host, r.notice) != MbAnswer::Yes) return;
    r = forms::createHome(p->host.state(), field);
  }
  if (r.step == forms::HomeStep::Failed) {
    offerErrorLog(p->host.ownedBy(hDlg), r.notice);
    return;
  }
  showNotice(p->host, r.notice);
  EndDialog(hDlg, 1);
}

// prepareHomeBrowse receives the field's current text; the field takes FileName only when the
// directory dialog returns 1.
void homeBrowse(HWND hDlg) {
  auto* p = dialogData<HomeParams>(hDlg);
  forms::prepareHomeBrowse(*p->host.main, itemText(hDlg, IDC_ENHOME_PATH));
  if (runHomeDirectoryDialog(p->host.resources, hDlg, *p->host.main) == 1)
    setItemText(hDlg, IDC_ENHOME_PATH, p->host.state().FileName);
}

// ---- DLG_EN_PATH, DLG_EN_BATCH

struct PathParams {
  DialogHost host;
  // Chooses the login script or the batch path, both for the recorded value and for acceptPath.
  forms::PathDialog kind;
};

// Edit is enabled only when a path is recorded; after that the field's EN_CHANGE decides.
INT_PTR pathInit(HWND hDlg, LPARAM lParam) {
  auto* p = keepDialogData<PathParams>(hDlg, lParam);
  centreOnOwner(hDlg);
  const std::string path = forms::recordedPath(p->host.state(), p->kind);
  setItemText(hDlg, IDC_ENFILE_NAME, path);
  enableItem(hDlg, IDC_ENFILE_EDIT, !path.empty());
  return TRUE;
}

// A refused path shows its notice and keeps the dialog open.
void pathOk(HWND hDlg) {
  auto* p = dialogData<PathParams>(hDlg);
  forms::Notice n;
  if (!forms::acceptPath(p->host.state(), p->kind, itemText(hDlg, IDC_ENFILE_NAME), n)) {
    showNotice(p->host, n);
    return;
  }
  EndDialog(hDlg, 1);
}

// prepareEdit decides; AskCreate goes on only on Yes, createForEdit can still refuse, and the
// editor starts through the host's startProgram.
void pathEdit(HWND hDlg) {
  auto* p = dialogData<PathParams>(hDlg);
  forms::EditResult r = forms::prepareEdit(itemText(hDlg, IDC_ENFILE_NAME));
  if (r.step == forms::EditStep::AskCreate) {
    if (showNotice(p->host, r.notice) != MbAnswer::Yes) return;
    r = forms::createForEdit(r.file);
  }
  if (r.step == forms::EditStep::Refused) {
    showNotice(p->host, r.notice);
    return;
  }
  p->host.startProgram(forms::editorCommandLine(r.file));
}

// The field takes FileName only when the open-file dialog returns 1.
void pathBrowse(HWND hDlg) {
  auto* p = dialogData<PathParams>(hDlg);
  forms::preparePathBrowse(*p->host.main, p->kind);
  if (runFileDialog(p->host.resources, hDlg, *p->host.main, FileDialogKind::Open) == 1)
    setItemText(hDlg, IDC_ENFILE_NAME, p->host.state().FileName);
}

// Shared by the path and batch procedures; both use the kPathEntryHelp topic.
INT_PTR pathRoute(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return pathInit(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_ENFILE_NAME:
          if (HIWORD(wParam) == EN_CHANGE)
            enableItem(hDlg, IDC_ENFILE_EDIT, GetWindowTextLengthA(GetDlgItem(hDlg, IDC_ENFILE_NAME)) > 0);
          return TRUE;
        case IDC_ENFILE_EDIT: pathEdit(hDlg); return TRUE;
        case IDC_ENFILE_BROWSE: pathBrowse(hDlg); return TRUE;
        case IDOK: pathOk(hDlg); return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        case IDC_ENFILE_HELP: showHelpTopic(hDlg, forms::kPathEntryHelp); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(hDlg, 0); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// WM_COMMAND before WM_INITDIALOG finds no params and returns FALSE.
INT_PTR CALLBACK EN_GROUPMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return groupsInit(hDlg, lParam);
    case WM_COMMAND: {
      auto* p = dialogData<GroupsParams>(hDlg);
      if (p == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_ENGROUP_AVAILABLE:
        case IDC_ENGROUP_CHOSEN: groupsListNotice(hDlg, LOWORD(wParam), HIWORD(wParam)); return TRUE;
        case IDC_ENGROUP_INSERT: groupsInsert(hDlg, *p); return TRUE;
        case IDC_ENGROUP_DELETE: groupsDelete(hDlg, *p); return TRUE;
        case IDC_ENGROUP_CREATE: groupsCreate(hDlg, *p); return TRUE;
        case IDOK:
          // IsDlgButtonChecked reads a greyed box too, so the forced tick for Modify > Individual
          // User reaches apply.
          p->form.apply(p->host.state().gchange, isTicked(hDlg, IDC_ENGROUP_OVERWRITE));
          EndDialog(hDlg, 1);
          return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        case IDC_ENGROUP_HELP: entryHelp(hDlg, p->host); return TRUE;
        default: return FALSE;
      }
    }
    case WM_CLOSE: EndDialog(hDlg, 0); return TRUE;
    default: return FALSE;
  }
}

// OK follows the name field: grey while it is empty.
INT_PTR CALLBACK NEWGROUPMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return newGroupInit(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_NEWGROUP_NAME:
          if (HIWORD(wParam) == EN_CHANGE)
            enableItem(hDlg, IDOK, GetWindowTextLengthA(GetDlgItem(hDlg, IDC_NEWGROUP_NAME)) > 0);
          return TRUE;
        case IDOK: newGroupOk(hDlg); return TRUE;
        case IDCANCEL: newGroupCancel(hDlg); return TRUE;
        case IDC_NEWGROUP_HELP:
          if (auto* p = dialogData<NewGroupParams>(hDlg)) entryHelp(hDlg, p->host);
          return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: newGroupCancel(hDlg); return TRUE;
    default: return FALSE;
  }
}

// OK writes the volumes form, with every limit set through the limit dialog, into gchange.
INT_PTR CALLBACK EN_VOLMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return volumesInit(hDlg, lParam);
    case WM_COMMAND: {
      auto* p = dialogData<VolumesParams>(hDlg);
      if (p == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_ENVOL_VOLUMES: volumesListNotice(hDlg, HIWORD(wParam)); return TRUE;
        case IDC_ENVOL_EDIT: volumesEdit(hDlg); return TRUE;
        case IDOK:
          p->form.apply(p->host.state().gchange, isTicked(hDlg, IDC_ENVOL_OVERWRITE));
          EndDialog(hDlg, 1);
          return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        case IDC_ENVOL_HELP: entryHelp(hDlg, p->host); return TRUE;
        default: return FALSE;
      }
    }
    case WM_CLOSE: EndDialog(hDlg, 0); return TRUE;
    default: return FALSE;
  }
}

// Any notice from the check box re-reads its state through limitTicked.
INT_PTR CALLBACK VRESTRMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return limitInit(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_VRESTR_LIMITED: limitTicked(hDlg); return TRUE;
        case IDC_VRESTR_LIMIT:
          if (HIWORD(wParam) == EN_CHANGE) limitField(hDlg);
          return TRUE;
        case IDOK: limitOk(hDlg); return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        case IDC_VRESTR_HELP:
          if (auto* p = dialogData<LimitParams>(hDlg)) entryHelp(hDlg, p->host);
          return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(hDlg, 0); return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK EN_HOMEMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return homeInit(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: homeOk(hDlg); return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        case IDC_ENHOME_BROWSE: homeBrowse(hDlg); return TRUE;
        case IDC_ENHOME_HELP: showHelpTopic(hDlg, forms::kPathEntryHelp); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(hDlg, 0); return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK EN_PATHMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return pathRoute(hDlg, message, wParam, lParam);
}
INT_PTR CALLBACK EN_BATCHMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return pathRoute(hDlg, message, wParam, lParam);
}

// The form starts empty and is opened from gchange at WM_INITDIALOG.
int runGroupsDialog(const DialogHost& host) {
  GroupsParams params{host, {}};
  return run(host, DLG_EN_GROUP, EN_GROUPMSGPROC, &params);
}

int runNewGroupDialog(const DialogHost& host, std::string& created) {
  NewGroupParams params{host, &created};
  return run(host, DLG_NEWGROUP, NEWGROUPMSGPROC, &params);
}

int runVolumesDialog(const DialogHost& host) {
  VolumesParams params{host, {}};
  return run(host, DLG_EN_VOL, EN_VOLMSGPROC, &params);
}

int runHomeDialog(const DialogHost& host) {
  HomeParams params{host};
  return run(host, DLG_EN_HOME, EN_HOMEMSGPROC, &params);
}

// LoginScript uses DLG_EN_PATH; every other kind uses DLG_EN_BATCH.
int runPathDialog(const DialogHost& host, forms::PathDialog dialog) {
  PathParams params{host, dialog};
  return dialog == forms::PathDialog::LoginScript
             ? run(host, DLG_EN_PATH, EN_PATHMSGPROC, &params)
             : run(host, DLG_EN_BATCH, EN_BATCHMSGPROC, &params);
}

}  // namespace velm::win
