// INI documents kept as ordered sections of raw lines, so that a file read and
// written again keeps its order. No comments, no quoting, no trimming: a line
// is stored exactly as read; its key is the text before the first "=" and its
// value the text after it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <map>
#include <vector>

#include "streams.h"
#include "text_encoding.h"

namespace kwz {

// A named list of raw lines. Each line keeps the length of its key and a
// case-insensitive hash of it (a quick test for unequal keys), computed when
// the line is stored. An index ordered by the upper-cased key leads to the
// first line of each key, so that a lookup costs a logarithm of the keys
// however many lines the section holds and whatever the keys are, and
// loading or merging a section takes n log n time. Reading never changes
// anything: several threads may read one section at once.
class TKWZIniFileSection {
public:
    explicit TKWZIniFileSection(std::wstring name);

    const std::wstring& Name() const { return name_; }
    uint32_t NameHash() const { return nameHash_; }

    size_t Count() const { return lines_.size(); }
    const std::wstring& operator[](size_t index) const { return lines_[index].Text; }
    // The text before the first "=" (empty when the line has none), and the
    // text after it (the whole line when it has none).
    std::wstring_view Key(size_t index) const;
    std::wstring_view Value(size_t index) const;

    // Index of the first line whose key matches ignoring case, or -1.
    ptrdiff_t IndexOfKey(std::wstring_view key) const;

    void Add(std::wstring line);
    void Put(size_t index, std::wstring line);
    void Delete(size_t index);
    void Clear();

private:
    struct TLine {
        explicit TLine(std::wstring text);
        std::wstring Text;
        size_t KeyLength;
        uint32_t KeyHash;
    };

    // The line that holds the key, among the indexed first lines; -1 when none.
    ptrdiff_t FindFirstLine(std::wstring_view key, uint32_t hash) const;
    // Indexes line index when it is the first of its key.
    void IndexLine(size_t index);
    void Reindex();

    std::wstring name_;
    uint32_t nameHash_;
    std::vector<TLine> lines_;
    // The first line of each key (ignoring case), by the upper-cased key.
    std::multimap<std::wstring, size_t> firstLines_;
};

class TKWZIniFile {
public:
    // Loads fileName when one is given. With autoSave the destructor runs
    // UpdateFile.
    explicit TKWZIniFile(const std::wstring& fileName = L"", bool autoSave = false);
    virtual ~TKWZIniFile();
    TKWZIniFile(const TKWZIniFile&) = delete;
    TKWZIniFile& operator=(const TKWZIniFile&) = delete;

    // Called after every change: sets Modified and, outside an update bracket,
    // calls OnChanged (inside one, the outermost EndUpdate calls it once).
    virtual void Changed();

    virtual bool ValueExists(std::wstring_view section, std::wstring_view key) const;
    virtual bool SectionExists(std::wstring_view section) const;
    // True when there are no sections (sections without lines count).
    virtual bool IsEmpty() const;
    // Optional leading spaces, an optional sign, then decimal digits or
    // hexadecimal digits behind "$" or "0x" (lower-case x only); anything
    // else gives def.
    // Hexadecimal values up to FFFFFFFF are taken as 32-bit patterns.
    virtual int ReadInteger(std::wstring_view section, std::wstring_view key, int def) const;
    // The raw value of the first line with the key; subclasses may post-process.
    virtual bool TryReadString(std::wstring_view section, std::wstring_view key, std::wstring& value) const;
    // Replaces the first line with the key in place, or appends one (creating
    // the section at the end when missing). The line takes the key's spelling.
    virtual void WriteString(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    // Clears, then reads the file while others may still read and write it.
    // A missing or unreadable file leaves the object empty. Sets FileName;
    // leaves Modified false.
    virtual void LoadFromFile(const std::wstring& fileName);
    // Clears, then reads the stream from its position to its end; the
    // encoding found becomes Encoding. Stream errors pass on.
    virtual void LoadFromStream(TStream& stream);
    // Clears, then reads the text; the whole load is one change.
    virtual void LoadFromText(std::wstring_view text);
    // Byte-order mark of the encoding (UTF-16 little-endian when none is
    // given), then every section that has lines, each followed by an empty line.
    virtual void SaveToStream(TStream& stream, std::optional<TKWZTextEncoding> encoding = std::nullopt) const;
    // When FileName is set and Modified: SaveToFile(FileName, Encoding),
    // clearing Modified on success. False when that save failed.
    virtual bool UpdateFile();

    std::wstring ReadString(std::wstring_view section, std::wstring_view key, std::wstring_view def = {}) const;
    bool ReadBool(std::wstring_view section, std::wstring_view key, bool def) const;
    // Hexadecimal text, two digits a byte, written into the stream at its
    // position; the stream is then rewound. False, with the stream untouched,
    // for an empty or odd-length value or a non-hexadecimal character.
    bool ReadStream(std::wstring_view section, std::wstring_view key, TStream& stream) const;
    // The non-empty keys of the section in line order (keys is cleared first).
    void ReadSection(std::wstring_view section, std::vector<std::wstring>& keys) const;
    // Every line of the section followed by CR LF; empty when it is missing.
    std::wstring ReadSectionText(std::wstring_view section) const;

    void WriteInteger(std::wstring_view section, std::wstring_view key, int value);
    void WriteBool(std::wstring_view section, std::wstring_view key, bool value);
    // The whole stream as upper-case hexadecimal text; an empty stream
    // deletes the key.
    void WriteStream(std::wstring_view section, std::wstring_view key, TStream& stream);
    // Removes the first line with the key.
    void DeleteKey(std::wstring_view section, std::wstring_view key);
    // Removes the section with its lines; whether it existed.
    bool EraseSection(std::wstring_view section);
    void Clear();
    // Creates the section when missing and replaces its lines by the lines of
    // the text; empty lines are kept, except an empty piece after the last
    // line end.
    void WriteSectionText(std::wstring_view section, std::wstring_view text);

    void BeginUpdate();
    void EndUpdate();

    // Writes the file under a temporary name in its folder through a 256 KiB
    // buffer and moves it over fileName once complete, after clearing the
    // old file's attributes (so a read-only file is replaced). A failed write
    // leaves the old file as it was; a link or a second name (hard link) of
    // fileName is replaced as a name, never written through. False, without
    // error, when the file cannot be created, written or moved.
    bool SaveToFile(const std::wstring& fileName, std::optional<TKWZTextEncoding> encoding = std::nullopt) const;

    // Clears; then, given a source, takes its sections and lines by writing it
    // as UTF-16 and reading that back (so Encoding becomes UTF-16).
    void Assign(const TKWZIniFile* source);
    // For each section of the source: when it exists here, writes each
    // non-empty key with the source's value (without overwrite, keys present
    // here are kept); otherwise copies the section's lines whole to a new
    // section at the end.
    void Merge(const TKWZIniFile& source, bool overwrite);

    // Read access to the sections in file order.
    size_t SectionCount() const { return sections_.size(); }
    const TKWZIniFileSection& Section(size_t index) const { return *sections_[index]; }

    bool AutoSave() const { return autoSave_; }
    void SetAutoSave(bool value) { autoSave_ = value; }
    TKWZTextEncoding Encoding() const { return encoding_; }
    void SetEncoding(TKWZTextEncoding value) { encoding_ = value; }
    const std::wstring& FileName() const { return fileName_; }
    void SetFileName(const std::wstring& value) { fileName_ = value; }
    bool Modified() const { return modified_; }
    void SetModified(bool value) { modified_ = value; }

    std::function<void()> OnChanged;

private:
    class TUpdateScope;

    TKWZIniFileSection* FindSection(std::wstring_view name) const;
    TKWZIniFileSection& AddSection(std::wstring_view name);
    TKWZIniFileSection& FindOrAddSection(std::wstring_view name);
    void ReadText(std::wstring_view text);
    void LoadOwnedText(std::wstring text);
    void ReadBytes(const std::vector<uint8_t>& bytes);
    void Notify();

    bool autoSave_ = false;
    int updateCount_ = 0;
    bool changePending_ = false;
    TKWZTextEncoding encoding_ = TKWZTextEncoding::UTF16LE;
    std::wstring fileName_;
    // The section found last; a shortcut for runs of lookups in one section.
    // Atomic because readers on several threads update it.
    mutable std::atomic<TKWZIniFileSection*> lastSection_{nullptr};
    bool modified_ = false;
    std::vector<std::unique_ptr<TKWZIniFileSection>> sections_;
    // Sections by their upper-cased name, so that finding one does not walk
    // the list.
    std::multimap<std::wstring, TKWZIniFileSection*> sectionIndex_;
};

}  // namespace kwz
