// Listing folders: what each link rule reports, and that no listing enters a
// link.
#include "lib/win/folder_visitor.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <optional>
#include <set>

#include "folder_link.h"
#include "lib/path_parts.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/reparse_points.h"
#include "scratch_folder.h"

namespace {

using kwz::TFolderEntry;
using kwz::TLinkRule;

// A tree with a plain file, a plain folder two levels deep, a link to a
// folder outside it and a link to a file outside it.
class FolderVisitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* file : {L"a.txt", L"Sub\\b.txt", L"Sub\\Deeper\\c.txt"}) tree_.File(file);
        outside_.File(L"theirs.txt");
        folderLink_.emplace(tree_.Path() + L"FolderLink", kwz::ExcludeTrailingBackslash(outside_.Path()));
        ASSERT_TRUE(folderLink_->Made());
        // Windows makes a file link itself; Wine 8 reports success and makes
        // none, and the host's link to a file is what Wine offers instead.
        const std::wstring fileLink = tree_.Path() + L"FileLink.txt", theirs = outside_.Path() + L"theirs.txt";
        if (!CreateSymbolicLinkW(fileLink.c_str(), theirs.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
            GetFileAttributesW(fileLink.c_str()) == INVALID_FILE_ATTRIBUTES)
            ASSERT_TRUE(testing_support::RunHostCommand(L"Z:\\bin\\ln -s", {theirs, fileLink}));
        for (int i = 0; i < 100 && GetFileAttributesW(fileLink.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
        ASSERT_NE(GetFileAttributesW(fileLink.c_str()), INVALID_FILE_ATTRIBUTES);
        // Wine 8 shows a host's link to a file as a plain file (a link to a
        // folder it shows as a reparse point): there the file link is listed
        // as the plain file it appears to be.
        fileLinkIsReparsePoint_ = kwz::IsReparsePoint(fileLink);
    }
    void TearDown() override { folderLink_.reset(); }

    // The entries' paths relative to the tree, in the order they came.
    std::vector<std::string> Relative(const std::vector<TFolderEntry>& entries) const {
        std::vector<std::string> names;
        for (const TFolderEntry& entry : entries) {
            EXPECT_TRUE(kwz::StartsText(tree_.Path(), entry.Path)) << kwz::WideToUtf8(entry.Path);
            EXPECT_EQ(kwz::ExtractFileName(entry.Path), entry.Name);
            names.push_back(kwz::WideToUtf8(entry.Path.substr(tree_.Path().size())));
        }
        return names;
    }

    TScratchFolder outside_, tree_;  // the tree goes first: its links lead outside
    std::optional<testing_support::TFolderLink> folderLink_;
    bool fileLinkIsReparsePoint_ = false;
};

TEST_F(FolderVisitorTest, EachRuleReportsItsEntriesAndNoneEntersALink) {
    const auto visitTree = [this](TLinkRule links) {
        std::vector<TFolderEntry> visited;
        kwz::VisitFolderTree(tree_.Path(), links, [&](const TFolderEntry& entry) { visited.push_back(entry); });
        return visited;
    };
    struct Case {
        const char* what;
        bool tree;  // the whole tree, or the folder's own entries
        TLinkRule links;
        std::set<std::string> expected;
    };
    const std::string fileLink = "FileLink.txt";
    const Case cases[] = {
        {"folder, links skipped", false, TLinkRule::Skip, {"a.txt", "Sub"}},
        {"folder, links reported", false, TLinkRule::Report, {"a.txt", "Sub", "FolderLink", fileLink}},
        {"tree, links skipped", true, TLinkRule::Skip,
         {"a.txt", "Sub", "Sub\\b.txt", "Sub\\Deeper", "Sub\\Deeper\\c.txt"}},
        {"tree, links reported", true, TLinkRule::Report,
         {"a.txt", "Sub", "Sub\\b.txt", "Sub\\Deeper", "Sub\\Deeper\\c.txt", "FolderLink", fileLink}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TFolderEntry> entries = c.tree ? visitTree(c.links) : kwz::ListFolder(tree_.Path(), c.links);
        const std::vector<std::string> names = Relative(entries);
        std::set<std::string> expected = c.expected;
        if (!fileLinkIsReparsePoint_) expected.insert(fileLink);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
        EXPECT_EQ(names.size(), expected.size());  // each entry once
        for (const TFolderEntry& entry : entries) {
            const std::string name = kwz::WideToUtf8(entry.Name);
            EXPECT_EQ(entry.IsFolder(), name == "Sub" || name == "Deeper" || name == "FolderLink") << name;
            EXPECT_EQ(entry.IsLink(), name == "FolderLink" || (name == fileLink && fileLinkIsReparsePoint_)) << name;
        }
    }
}

// A folder comes after everything below it, so a visit may remove it.
TEST_F(FolderVisitorTest, TreeVisitHandsOverAFolderAfterItsContent) {
    std::vector<std::string> order;
    kwz::VisitFolderTree(tree_.Path(), TLinkRule::Report, [&](const TFolderEntry& entry) {
        order.push_back(kwz::WideToUtf8(entry.Path.substr(tree_.Path().size())));
    });
    const auto at = [&order](const std::string& name) { return std::find(order.begin(), order.end(), name); };
    EXPECT_LT(at("Sub\\Deeper\\c.txt"), at("Sub\\Deeper"));
    EXPECT_LT(at("Sub\\Deeper"), at("Sub"));
    EXPECT_LT(at("Sub\\b.txt"), at("Sub"));
    ASSERT_NE(at("Sub"), order.end());
}

TEST_F(FolderVisitorTest, PatternsAndFoldersThatCannotBeSearched) {
    EXPECT_EQ(Relative(kwz::ListFolder(tree_.Path(), TLinkRule::Report, L"a*")), (std::vector<std::string>{"a.txt"}));
    EXPECT_TRUE(kwz::ListFolder(tree_.Path() + L"Missing\\", TLinkRule::Report).empty());
    EXPECT_FALSE(kwz::TryListFolder(tree_.Path() + L"Missing\\", TLinkRule::Report).has_value());
    // An empty folder can be searched: it is listed as empty, not refused.
    ASSERT_TRUE(CreateDirectoryW((tree_.Path() + L"Empty").c_str(), nullptr));
    const auto empty = kwz::TryListFolder(tree_.Path() + L"Empty\\", TLinkRule::Report);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

}  // namespace
