// What the open, save and glossary commands ask of the file dialogs, through the scripted
// dialogs: filters in order and language, proposed names and folders, default extensions.
#include "session/menus/file_dialog_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "data/logger_open.h"
#include "i18n/i18n.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::FileFilter;
using fw::testing::DialogKind;
using fw::testing::ScriptedFileDialogs;

// Pins each filter to its index, so a reordering fails here even when the set of filters stays the
// same. The size is asserted first because the lines below index up to fr[7].
TEST(FileDialogRequests, OpenFiltersInOrderAndLanguage) {
  ScopedLang lang(Lang::Fr);
  const std::vector<FileFilter> fr = session_open_filters();
  ASSERT_EQ(fr.size(), 8u);
  EXPECT_EQ(fr[0], (FileFilter{"Données (CSV, PDS, MAT, ZIP, ZTX, LD, V3D)",
                               {"csv", "pds", "mat", "zip", "ztx", "ld", "v3d"}}));
  EXPECT_EQ(fr[3], (FileFilter{"Export Pi Toolbox (MAT/ZIP)", {"mat", "zip"}}));
  EXPECT_EQ(fr[4], (FileFilter{"Run WinTAX (ZIP/ZTX)", {"zip", "ztx"}}));
  EXPECT_EQ(fr[6], (FileFilter{"Sauvegarde Vexo3D (V3D)", {"v3d"}}));
  // An empty extension list stands for every file, and this entry comes last.
  EXPECT_EQ(fr[7], (FileFilter{"Tous les fichiers", {}}));
  // Labels take the language in force at the call, so the list is fetched again after the switch
  // instead of reusing fr.
  lang.set(Lang::En);
  const std::vector<FileFilter> en = session_open_filters();
  EXPECT_EQ(en[0].name, "Data (CSV, PDS, MAT, ZIP, ZTX, LD, V3D)");
  EXPECT_EQ(en[1], (FileFilter{"CSV", {"csv"}}));
  EXPECT_EQ(en[2], (FileFilter{"Cosworth PDS", {"pds"}}));
  EXPECT_EQ(en[3].name, "Pi Toolbox export (MAT/ZIP)");
  EXPECT_EQ(en[4].name, "WinTAX run (ZIP/ZTX)");
  EXPECT_EQ(en[5], (FileFilter{"MoTeC (LD)", {"ld"}}));
  EXPECT_EQ(en[6].name, "Vexo3D save (V3D)");
  EXPECT_EQ(en[7], (FileFilter{"All files", {}}));
}

// Every extension the dispatcher gives a reader of its own is offered twice: in the first
// filter, and in the filter of a format family, so no format can be reached only by
// switching to "all files".
TEST(FileDialogRequests, OpenFiltersOfferEveryOpenedExtension) {
  ScopedLang lang(Lang::En);
  const std::vector<FileFilter> filters = session_open_filters();
  // Three is the least that leaves one family between the first filter and the last, and it keeps
  // begin() + 1 and end() - 1 below in a valid order.
  ASSERT_GE(filters.size(), 3u);
  // The comparison is exact: extensions are held in lower case and without a dot.
  const auto offers = [](const FileFilter& f, std::string_view ext) {
    return std::find(f.extensions.begin(), f.extensions.end(), ext) != f.extensions.end();
  };
  for (const OpenedExtension& e : kOpenedExtensions) {
    SCOPED_TRACE(std::string(e.extension));
    EXPECT_TRUE(offers(filters.front(), e.extension));
    // The range leaves out the first filter and the closing "all files" one, so a match can come
    // only from a format family.
    EXPECT_TRUE(std::any_of(filters.begin() + 1, filters.end() - 1,
                            [&](const FileFilter& f) { return offers(f, e.extension); }));
  }
  // Together with the loop above, equal counts mean that the first filter has no extension beyond
  // the opened ones, as long as none is repeated.
  EXPECT_EQ(filters.front().extensions.size(), kOpenedExtensions.size());
  EXPECT_TRUE(filters.back().extensions.empty());  // every file, read as CSV when unknown
}

// The name is the last path component with its last extension replaced: "a.b.csv" loses only
// ".csv" and gives "a.b.v3d". Both slash and backslash separate, a trailing separator is ignored,
// and a leading dot does not start an extension, so ".hidden" is kept whole. A source that leaves
// no usable name, such as "", "/" or "runs/..", falls back to "capture".
TEST(FileDialogRequests, ProposedV3dName) {
  struct Case {
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      {"C:\\runs\\essai.ld", "essai.v3d"},
      {"a.b.csv", "a.b.v3d"},
      {"", "capture.v3d"},
      {"/home/u/runs/", "runs.v3d"},
      {"/", "capture.v3d"},
      {"C:\\", "capture.v3d"},
      {"runs/..", "capture.v3d"},
      {"runs/.", "runs.v3d"},
      {"/data/.hidden", ".hidden.v3d"},
      {"/data/noext", "noext.v3d"},
      {"/data/run.", "run.v3d"},
      {"/data/run.v3d", "run.v3d"},
  };
  for (const Case& c : cases) EXPECT_EQ(proposed_v3d_name(c.source), c.expected) << c.source;
}

// The proposed folder is the source's parent. A relative source with a folder part is resolved
// against the working folder, while a bare file name or an empty source leaves the folder empty.
TEST(FileDialogRequests, V3dSaveOpensInTheSessionsFolder) {
  namespace fs = std::filesystem;
  const struct {
    const char* source;
    fs::path folder;
  } cases[] = {
      {"/data/runs/essai.ld", "/data/runs"},
      {"runs/essai.ld", fs::current_path() / "runs"},  // opened from the working folder
      {"essai.ld", ""},                                // the dialog's own choice
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const fw::SaveFileRequest request = v3d_save_request(c.source);
    EXPECT_EQ(request.folder, c.folder);
    // The name follows the same rule as proposed_v3d_name, so its edge cases are not repeated in
    // this table.
    EXPECT_EQ(request.default_name, proposed_v3d_name(c.source));
  }
}

// Each ask takes the next queued answer, whatever the kind of dialog, so the three answers must be
// queued in the order of the calls below.
TEST(ScriptedFileDialogs, AnswersInOrderAndRecordsTheAsks) {
  ScopedLang lang(Lang::En);
  ScriptedFileDialogs dialogs;
  dialogs.answer("/tmp/a.csv");
  dialogs.cancel();
  dialogs.answer("/tmp/out");  // typed without an extension

  EXPECT_EQ(dialogs.open_file(session_open_filters()), std::filesystem::path("/tmp/a.csv"));
  EXPECT_EQ(dialogs.choose_folder(), std::nullopt);
  // The request's default extension is added to the bare "/tmp/out", which is how "/tmp/out.v3d"
  // comes back.
  EXPECT_EQ(dialogs.save_file(v3d_save_request("/x/essai.ld")),
            std::filesystem::path("/tmp/out.v3d"));
  EXPECT_EQ(dialogs.unused_answers(), 0u);
  EXPECT_EQ(dialogs.open_file(glossary_filters()), std::nullopt);  // nothing queued: a cancel

  // Three answers were queued but four asks are recorded: a cancelled ask and one with nothing
  // queued count too.
  ASSERT_EQ(dialogs.asked().size(), 4u);
  EXPECT_EQ(dialogs.asked()[0].kind, DialogKind::Open);
  EXPECT_EQ(dialogs.asked()[0].filters, session_open_filters());
  EXPECT_EQ(dialogs.asked()[1].kind, DialogKind::Folder);
  const auto& save = dialogs.asked()[2];
  EXPECT_EQ(save.kind, DialogKind::Save);
  EXPECT_EQ(save.filters, (std::vector<FileFilter>{{"Vexo3D save (V3D)", {"v3d"}}}));
  EXPECT_EQ(save.default_name, "essai.v3d");
  EXPECT_EQ(save.default_extension, "v3d");
  EXPECT_EQ(dialogs.asked()[3].filters, (std::vector<FileFilter>{{"JSON", {"json"}}}));

  // The file name stays "glossaire.json" although the language is English here; only the dialog
  // labels are translated.
  const fw::SaveFileRequest glossary = glossary_export_request();
  EXPECT_EQ(glossary.default_name, "glossaire.json");
  EXPECT_EQ(glossary.filters, glossary_filters());
}

}  // namespace
}  // namespace vexo
