/*
 * Runs the template subcommands on a template file. templateCommand picks the handler by the first
 * word and returns its code, or 2 for a missing or unknown verb. Each handler that reads the file
 * goes through openTemplFile, which turns away a missing, unopenable or old-layout file and
 * gathers the record positions and titles. findTitle then locates a template by its title. set
 * checks every argument before it touches the file, builds the record in memory and leaves the
 * writing to writeTempl, as new, delete and convert leave theirs to the other template operations.
 */
#include "templcmd.h"

#include <algorithm>
#include <optional>

#include "rawfile.h"
#include "templfile.h"
#include "texts.h"
#include "strings_ids.h"

namespace velm {
namespace {

// Only ASCII a to z change and every other byte stays as it is, so the case-blind title match
// works only for ASCII letters.
std::string upperCase(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A template file of the current layout, opened and indexed.
struct OpenFile {
  RawFile file;
  // The first `count` entries hold the file positions of the records, and every reader below uses
  // them.
  TemplIndex index{};
  int16_t count = 0;
  std::vector<std::string> titles;  // in file order
};

std::optional<OpenFile> openTemplFile(const std::string& name, std::ostream& err) {
  OpenFile f;
  if (!fileExists(name)) {
    err << "velmoran: " << name << ": no such template file\n";
    return std::nullopt;
  }
  if (!f.file.open(name, RawFile::Mode::Read)) {
    err << "velmoran: " << name << ": cannot be opened\n";
    return std::nullopt;
  }
  // Anything but exactly 1 from checkTemplVersion, an error included, is reported as a foreign or
  // old layout.
  if (checkTemplVersion(f.file, kTemplVersion) != 1) {
    err << "velmoran: " << name << " is not a template file of the current layout; "
        << "if it is an old one, convert it first: velmoran template convert " << name << "\n";
    return std::nullopt;
  }
  f.count = fillTemplPos(f.index, f.file);
  // A full index means the file may hold more records than fillTemplPos took. The scan reads on
  // from the hundredth record in kTemplRecordMax chunks, prints the note at the first line feed it
  // meets and stops quietly at the end of the file.
  if (f.count == kMaxTemplates) {
    // Templates beyond the hundredth are kept in the file but never used.
    std::string rest(kTemplRecordMax, '\0');
    for (int64_t pos = f.index[kMaxTemplates - 1].filePos;;) {
      int64_t n = f.file.readAt(pos, rest.data(), rest.size());
      if (n <= 0) break;
      if (rest.find('\n') < static_cast<std::size_t>(n)) {
        err << "velmoran: note: " << name << " holds more than " << kMaxTemplates
            << " templates; only the first " << kMaxTemplates << " are used\n";
        break;
      }
      pos += n;
    }
  }
  for (int k = 0; k < f.count; ++k) {
    char buf[kTemplTitleRead];
    // Only the first kTemplTitleRead bytes of a record are read for its title. A failed read, with
    // a negative count, gives getTemplTitle an empty string.
    int64_t n = f.file.readAt(f.index[static_cast<std::size_t>(k)].filePos, buf, sizeof buf);
    f.titles.push_back(
        getTemplTitle(std::string(buf, static_cast<std::size_t>(std::max<int64_t>(n, 0)))));
  }
  return f;
}

// The template titled `title`: the first with exactly that title, else the first whose
// title differs only in letter case. -1 when none.
int findTitle(const OpenFile& f, const std::string& title) {
  for (std::size_t k = 0; k < f.titles.size(); ++k)
    if (f.titles[k] == title) return static_cast<int>(k);
  // This second pass lets "show F abc" find a template stored as ABC. An exact match still wins
  // when two titles differ only in case.
  for (std::size_t k = 0; k < f.titles.size(); ++k)
    if (upperCase(f.titles[k]) == upperCase(title)) return static_cast<int>(k);
  return -1;
}

// Why `title` cannot be a template's title, or empty when it can.
std::string titleProblem(const std::string& title) {
  if (title.empty()) return "a template needs a title";
  if (!isTemplText(title)) return "a title cannot hold \"~\", \"!\" or a line feed";
  // kTitleSize - 1 is the longest title, the same bound parseAssignment puts on text fields with
  // f.size - 1.
  if (title.size() > kTitleSize - 1)
    return "a title holds at most " + std::to_string(kTitleSize - 1) + " characters";
  return {};
}

std::string elementName(const ChangesField& f, int i) {
  return f.count > 1 ? std::string(f.name) + "[" + std::to_string(i) + "]" : std::string(f.name);
}

// One NAME=VALUE of the command line, checked against its field.
struct Assignment {
  const ChangesField* field = nullptr;
  int index = 0;
  std::string text;
  int64_t number = 0;
};

bool parseDecimal(const std::string& s, int64_t& value) {
  // Takes an optional leading '-' and then 1 to 11 digits, nothing else: "-42" gives -42, while
  // "+5", "-", "" and "1e3" are refused. With at most eleven digits the value stays far inside the
  // int64 range, so stoll cannot throw.
  std::size_t i = s.size() > 1 && s[0] == '-' ? 1 : 0;
  if (i == s.size() || s.size() - i > 11) return false;
  for (std::size_t j = i; j < s.size(); ++j)
    if (s[j] < '0' || s[j] > '9') return false;
  value = std::stoll(s);
  return true;
}

// Fills `a` from "name=value" or "name[i]=value"; the reason on failure.
std::string parseAssignment(const std::string& word, Assignment& a) {
  // The value is everything after the first '=', so "NAME=a=b" sets the text "a=b".
  std::size_t eq = word.find('=');
  if (eq == std::string::npos) return "\"" + word + "\" is not NAME=VALUE";
  std::string name = word.substr(0, eq);
  std::string value = word.substr(eq + 1);
  std::optional<int> index;
  std::size_t bracket = name.find('[');
  if (bracket != std::string::npos) {
    if (name.back() != ']') return "\"" + name + "\" is not a field name";
    // The digits lie between '[' and the final ']': "group[12]" gives 12. "group[]" leaves no
    // digits, and parseDecimal refuses it.
    std::string digits = name.substr(bracket + 1, name.size() - bracket - 2);
    int64_t i = 0;
    if (!parseDecimal(digits, i) || i < 0 || i > 1000) return "\"" + name + "\" has a bad index";
    index = static_cast<int>(i);
    name = name.substr(0, bracket);
  }
  a.field = findChangesField(name);
  if (!a.field) return "no field is called \"" + name + "\"";
  const ChangesField& f = *a.field;
  // A list field must be indexed and a single field must not be. The index must also be below the
  // field's count, so for a count of 4 the message names the indexes 0 to 3.
  if (f.count > 1 && !index)
    return "\"" + name + "\" is a list: give the index, as in " + name + "[0]=...";
  if (f.count == 1 && index) return "\"" + name + "\" is not a list";
  a.index = index.value_or(0);
  if (a.index >= f.count) return name + " has the indexes 0 to " + std::to_string(f.count - 1);

  const std::string what = elementName(f, a.index);
  if (f.kind == FieldKind::Text) {
    // The title field is upper-cased before its checks, the same way cmdSet names a new template,
    // so "title=abc" stores ABC.
    if (f.offset == offsetof(CHANGES, title)) {
      value = upperCase(value);
      std::string problem = titleProblem(value);
      if (!problem.empty()) return what + ": " + problem;
    }
    if (!isTemplText(value)) return what + ": a text cannot hold \"~\", \"!\" or a line feed";
    if (value.size() > f.size - 1)
      return what + ": at most " + std::to_string(f.size - 1) + " characters";
    a.text = value;
    return {};
  }
  int64_t low = fieldMin(f), high = fieldMax(f);
  // These two counts get the range 0 to kMaxVolumes or kMaxGroups in place of fieldMin and
  // fieldMax. noteUnkept compares list indexes against them.
  if (f.offset == offsetof(CHANGES, numVolumes)) low = 0, high = kMaxVolumes;
  if (f.offset == offsetof(CHANGES, numGroups)) low = 0, high = kMaxGroups;
  if (!parseDecimal(value, a.number) || a.number < low || a.number > high)
    return what + ": \"" + value + "\" is not a number from " + std::to_string(low) + " to " +
           std::to_string(high);
  return {};
}

// Notes on values the file will not keep, so that a set that seems to do nothing says why.
void noteUnkept(const CHANGES& rec, const std::vector<Assignment>& done, std::ostream& err) {
  // The checks look at the finished record, so order does not matter: volName[3]=X followed by
  // numVolumes=2 still gives the note for volName[3].
  for (const Assignment& a : done) {
    const ChangesField& f = *a.field;
    std::string flag;
    if (f.offset == offsetof(CHANGES, dirHome) && rec.fdirHome == 0) flag = "fdirHome";
    if (f.offset == offsetof(CHANGES, dirLogin) && rec.fdirLogin == 0) flag = "fdirLogin";
    if (f.offset == offsetof(CHANGES, dirBatch) && rec.fdirBatch == 0) flag = "fdirBatch";
    if (!flag.empty())
      err << "velmoran: note: " << f.name << " is kept only while " << flag << " is not 0\n";
    bool volume = f.offset == offsetof(CHANGES, volName) ||
                  f.offset == offsetof(CHANGES, volLimit) ||
                  f.offset == offsetof(CHANGES, volFlags);
    if (volume && a.index >= rec.numVolumes)
      err << "velmoran: note: " << elementName(f, a.index) << " lies beyond numVolumes ("
          << rec.numVolumes << ") and is not kept\n";
    if (f.offset == offsetof(CHANGES, group) && a.index >= rec.numGroups)
      err << "velmoran: note: " << elementName(f, a.index) << " lies beyond numGroups ("
          << rec.numGroups << ") and is not kept\n";
  }
}

// Splits the option `flag` off the arguments: true when it was given.
bool takeFlag(const std::vector<std::string>& args, const std::string& flag,
              std::vector<std::string>& rest) {
  // Every copy of the flag is removed and the other words keep their order, so "F --force" and
  // "--force F" mean the same.
  bool given = false;
  for (const std::string& a : args) {
    if (a == flag)
      given = true;
    else
      rest.push_back(a);
  }
  return given;
}

int cmdNew(const std::vector<std::string>& args, MessageBoxes& boxes, std::ostream& err) {
  std::vector<std::string> rest;
  const bool force = takeFlag(args, "--force", rest);
  // Exactly one file name must remain besides the flag; anything else is a usage error.
  if (rest.size() != 1) return 2;
  const std::string& name = rest[0];
  if (fileExists(name) && !force) {
    err << "velmoran: " << name
        << " exists; give --force to replace it by an empty template file\n";
    return 1;
  }
  TEMPL_DATA tdata;
  // newTempl signals success with 0.
  return newTempl(boxes, tdata, name) == 0 ? 0 : 1;
}

int cmdList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) return 2;
  auto f = openTemplFile(args[0], err);
  if (!f) return 1;
  SortedTitleList list;
  // The titles come out in SortedTitleList's order, the order the template list shows, and not in
  // file order.
  fillTemplList(list, f->index, f->count, f->file);
  for (const std::string& title : list.items()) out << title << "\n";
  return 0;
}

int cmdShow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return 2;
  auto f = openTemplFile(args[0], err);
  if (!f) return 1;
  int k = findTitle(*f, args[1]);
  if (k < 0) {
    err << "velmoran: " << args[0] << " holds no template titled \"" << args[1] << "\"\n";
    return 1;
  }
  CHANGES rec;
  initCHANGES(&rec);
  readTemplRaw(f->file, f->index[static_cast<std::size_t>(k)].filePos, &rec);
  // Every element of every field is printed, a list field as name[i]=value, which is the form set
  // accepts back.
  for (const ChangesField* fld = changesFieldsBegin(); fld != changesFieldsEnd(); ++fld) {
    for (int i = 0; i < fld->count; ++i) {
      out << elementName(*fld, i) << "=";
      if (fld->kind == FieldKind::Text)
        out << fieldText(rec, *fld, i);
      else
        out << fieldNumber(rec, *fld, i);
      out << "\n";
    }
  }
  return 0;
}

int cmdSet(const std::vector<std::string>& args, MessageBoxes& boxes, std::ostream& err) {
  if (args.size() < 2) return 2;
  const std::string& name = args[0];
  // The title is checked upper-cased, as it will be stored, before any assignment is parsed or the
  // file is opened.
  std::string problem = titleProblem(upperCase(args[1]));
  if (!problem.empty()) {
    err << "velmoran: \"" << args[1] << "\": " << problem << "\n";
    return 1;
  }
  std::vector<Assignment> assignments;
  // All assignments are parsed before the file is opened, so one bad word leaves the file
  // untouched.
  for (std::size_t i = 2; i < args.size(); ++i) {
    Assignment a;
    std::string why = parseAssignment(args[i], a);
    if (!why.empty()) {
      err << "velmoran: " << why << "; nothing was changed\n";
      return 1;
    }
    assignments.push_back(a);
  }
  auto f = openTemplFile(name, err);
  if (!f) return 1;

  CHANGES rec;
  initCHANGES(&rec);
  // An existing template is found by the title as given, with the case-blind fallback, and is
  // edited. Otherwise a fresh record gets the upper-cased title in its first field, the title
  // field.
  int k = findTitle(*f, args[1]);
  if (k >= 0)
    readTemplRaw(f->file, f->index[static_cast<std::size_t>(k)].filePos, &rec);
  else
    setFieldText(rec, *changesFieldsBegin(), 0, upperCase(args[1]));
  // Assignments apply in command-line order, so a field given twice keeps the later value.
  for (const Assignment& a : assignments) {
    if (a.field->kind == FieldKind::Text)
      setFieldText(rec, *a.field, a.index, a.text);
    else
      setFieldNumber(rec, *a.field, a.index, a.number);
  }
  // The title is read again because a title=... assignment may have renamed the template. It must
  // not equal any other template's title, but it may keep its own at index k.
  const std::string title = fieldText(rec, *changesFieldsBegin());
  for (std::size_t j = 0; j < f->titles.size(); ++j) {
    if (static_cast<int>(j) != k && f->titles[j] == title) {
      err << "velmoran: " << loadText(IDS_TEMPLATE_BY_THAT_NAME_ALREADY) << " (" << title << "); nothing was changed\n";
      return 1;
    }
  }
  // The limit matters only when adding, since a changed template keeps its slot.
  if (k < 0 && f->count >= kMaxTemplates) {
    err << "velmoran: " << name << " already holds " << kMaxTemplates
        << " templates, the most a template file holds; nothing was changed\n";
    return 1;
  }
  noteUnkept(rec, assignments, err);

  // loc is the template's own slot, or the next free slot when adding. count goes by pointer to
  // writeTempl.
  const int16_t loc = static_cast<int16_t>(k >= 0 ? k : f->count);
  int16_t count = f->count;
  // The read handle is closed first, because writeTempl gets only the file name and opens the file
  // with kTemplOpenExisting.
  f->file.close();
  TEMPL_DATA tdata;
  return writeTempl(boxes, tdata, name, rec, f->index, loc, &count, kTemplOpenExisting) == 0 ? 0
                                                                                             : 1;
}

int cmdDelete(const std::vector<std::string>& args, MessageBoxes& boxes, std::ostream& err) {
  if (args.size() != 2) return 2;
  auto f = openTemplFile(args[0], err);
  if (!f) return 1;
  int k = findTitle(*f, args[1]);
  if (k < 0) {
    err << "velmoran: " << args[0] << " holds no template titled \"" << args[1] << "\"\n";
    return 1;
  }
  f->file.close();
  // Unlike newTempl and writeTempl, deleteTempl signals success with 1.
  return deleteTempl(boxes, args[0], f->index, static_cast<int16_t>(k), f->count) == 1 ? 0 : 1;
}

int cmdConvert(const std::vector<std::string>& args, MessageBoxes& boxes, std::ostream& out,
               std::ostream& err) {
  std::vector<std::string> rest;
  takeFlag(args, "--yes", rest);  // the caller's message boxes answer for it
  if (rest.size() != 1) return 2;
  const std::string& name = rest[0];
  if (!fileExists(name)) {
    err << "velmoran: " << name << ": no such template file\n";
    return 1;
  }
  TEMPL_DATA tdata;
  TemplIndex index{};
  int16_t count = 0;
  int16_t rc = convertTemplOld(boxes, tdata, name, &count, index);
  // A failure prints its own line only when tdata.fOldTempl is 1, and returns 1 either way.
  if (rc != 0) {
    if (tdata.fOldTempl == 1) err << "velmoran: " << name << " was not converted\n";
    return 1;
  }
  // A success with fOldTempl at 0 means there was nothing to convert.
  if (tdata.fOldTempl == 0) {
    out << name << " already has the current layout\n";
    return 0;
  }
  // Every record starts with a line feed; the index counts only the first hundred.
  RawFile converted(name, RawFile::Mode::Read);
  std::size_t records = 0;
  char buf[kTemplRecordMax];
  // kTemplRecordStart bytes are counted over the whole converted file, so templates beyond the
  // index's limit are counted too.
  for (int64_t pos = 0, n; (n = converted.readAt(pos, buf, sizeof buf)) > 0; pos += n)
    records += static_cast<std::size_t>(std::count(buf, buf + n, kTemplRecordStart));
  out << name << ": " << records << " templates converted\n";
  if (records > static_cast<std::size_t>(kMaxTemplates))
    err << "velmoran: note: only the first " << kMaxTemplates << " templates are used\n";
  return 0;
}

}  // namespace

int templateCommand(const std::vector<std::string>& args, MessageBoxes& boxes,
                    std::ostream& out, std::ostream& err) {
  // rc stays 2, a usage error, when there are no words or the verb is unknown. Verbs match only
  // exactly, in lower case.
  int rc = 2;
  if (!args.empty()) {
    const std::string& verb = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (verb == "new")
      rc = cmdNew(rest, boxes, err);
    else if (verb == "list")
      rc = cmdList(rest, out, err);
    else if (verb == "show")
      rc = cmdShow(rest, out, err);
    else if (verb == "set")
      rc = cmdSet(rest, boxes, err);
    else if (verb == "delete")
      rc = cmdDelete(rest, boxes, err);
    else if (verb == "convert")
      rc = cmdConvert(rest, boxes, out, err);
  }
  return rc;
}

}  // namespace velm
