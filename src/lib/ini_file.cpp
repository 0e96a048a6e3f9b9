#include "ini_file.h"

#include <algorithm>
#include <exception>

#include "exceptions.h"
#include "long_paths.h"
#include "replacing_file_stream.h"
#include "strings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace kwz {
namespace {

constexpr size_t kFileBufferSize = 256 * 1024;
constexpr wchar_t kCR = L'\r';
constexpr wchar_t kLF = L'\n';
constexpr wchar_t kLineSeparator = L'\u2028';
constexpr wchar_t kCRLF[] = L"\r\n";

// The text upper-cased character by character, as CompareText compares:
// the indexes order keys by it, so a lookup costs a logarithm of the keys
// whatever the keys are (a hash table would let crafted keys that share one
// hash make every lookup walk them all).
std::wstring FoldCase(std::wstring_view text) {
    std::wstring folded(text);
    for (wchar_t& c : folded) {
        if (static_cast<uint32_t>(c) < 0x80) {
            if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - (L'a' - L'A'));
        } else {
            c = UpperChar(c);
        }
    }
    return folded;
}

// FNV-1a over the upper-cased characters: equal for texts that compare equal
// ignoring case under the per-character upper-casing that CompareText uses.
uint32_t CaseInsensitiveHash(std::wstring_view text) {
    uint32_t hash = 2166136261u;
    for (wchar_t c : text) {
        uint32_t u = static_cast<uint32_t>(c);
        if (u < 0x80) {
            if (u >= 'a' && u <= 'z') u -= 'a' - 'A';
        } else {
            u = static_cast<uint32_t>(UpperChar(c));
        }
        hash = (hash ^ u) * 16777619u;
    }
    return hash;
}

// Cuts text into lines. A line ends at CR, LF or U+2028; CR LF, U+2028 CR and
// U+2028 CR LF each count as one line end, LF CR as two. Calls
// piece(line, last) for every piece, the last one being the text after the
// final line end (empty when the text ends with a line end).
template <typename F>
void SplitLines(std::wstring_view text, F&& piece) {
    const size_t n = text.size();
    size_t start = 0;
    size_t i = 0;
    while (i < n) {
        wchar_t c = text[i];
        if (c != kCR && c != kLF && c != kLineSeparator) {
            ++i;
            continue;
        }
        piece(text.substr(start, i - start), false);
        ++i;
        if (c == kLineSeparator && i < n && text[i] == kCR) {
            c = kCR;
            ++i;
        }
        if (c == kCR && i < n && text[i] == kLF) ++i;
        start = i;
    }
    piece(text.substr(start), true);
}

bool SameKey(std::wstring_view a, uint32_t hashA, std::wstring_view b, uint32_t hashB) {
    return hashA == hashB && a.size() == b.size() && SameText(a, b);
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Integer text: optional leading spaces, optional sign, then decimal digits
// or "$"/"0x" (never "0X") and hexadecimal digits, and nothing else. Decimal values must
// fit a 32-bit signed integer; hexadecimal ones are 32-bit patterns.
bool ParseInteger(std::wstring_view text, int& result) {
    size_t i = 0;
    while (i < text.size() && text[i] == L' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    int base = 10;
    if (i < text.size() && text[i] == L'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == L'0' && text[i + 1] == L'x') {
        base = 16;
        i += 2;
    }
    if (i == text.size()) return false;
    const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        int d = HexDigit(text[i]);
        if (d < 0 || d >= base) return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        if (value > limit) return false;
    }
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative) bits = 0u - bits;
    result = static_cast<int>(bits);
    return true;
}

// Reads a stream from its position to its end, at most 256 KiB a read.
// The size is only a hint: a file that others are writing may still grow.
std::vector<uint8_t> ReadToEnd(TStream& stream) {
    std::vector<uint8_t> bytes;
    const int64_t remaining = stream.Size() - stream.Position();
    size_t chunk = kFileBufferSize;
    if (remaining >= 0 && static_cast<uint64_t>(remaining) < kFileBufferSize)
        chunk = static_cast<size_t>(remaining) + 1;
    bytes.reserve(chunk);
    for (;;) {
        const size_t old = bytes.size();
        bytes.resize(old + chunk);
        const size_t n = stream.Read(bytes.data() + old, chunk);
        bytes.resize(old + n);
        if (n == 0) break;
        // A short read usually means the end: probe it with a small read.
        chunk = n == chunk ? kFileBufferSize : std::min<size_t>(chunk, 4096);
    }
    return bytes;
}

// Clears the attributes that keep a file from being replaced.
void ClearFileAttributes(const std::wstring& fileName) {
#ifdef _WIN32
    // A link's attributes are left alone: the file it leads to is not this one.
    const DWORD attributes = GetFileAttributesW(FileSystemPath(fileName).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        SetFileAttributesW(FileSystemPath(fileName).c_str(), FILE_ATTRIBUTE_NORMAL);
#else
    struct stat st {};
    std::string path = NativePath(fileName);
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
        ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
#endif
}

}  // namespace

// --- TKWZIniFileSection ---

TKWZIniFileSection::TKWZIniFileSection(std::wstring name)
    : name_(std::move(name)), nameHash_(CaseInsensitiveHash(name_)) {}

TKWZIniFileSection::TLine::TLine(std::wstring text) : Text(std::move(text)) {
    const size_t eq = Text.find(L'=');
    KeyLength = eq == std::wstring::npos ? 0 : eq;
    KeyHash = CaseInsensitiveHash(std::wstring_view(Text).substr(0, KeyLength));
}

std::wstring_view TKWZIniFileSection::Key(size_t index) const {
    const TLine& line = lines_[index];
    return std::wstring_view(line.Text).substr(0, line.KeyLength);
}

std::wstring_view TKWZIniFileSection::Value(size_t index) const {
    std::wstring_view text = lines_[index].Text;
    size_t eq = text.find(L'=');
    return eq == std::wstring_view::npos ? text : text.substr(eq + 1);
}

ptrdiff_t TKWZIniFileSection::FindFirstLine(std::wstring_view key, uint32_t hash) const {
    auto [first, end] = firstLines_.equal_range(FoldCase(key));
    for (auto it = first; it != end; ++it) {
        const TLine& line = lines_[it->second];
        if (SameKey(std::wstring_view(line.Text).substr(0, line.KeyLength), line.KeyHash, key, hash))
            return static_cast<ptrdiff_t>(it->second);
    }
    return -1;
}

ptrdiff_t TKWZIniFileSection::IndexOfKey(std::wstring_view key) const {
    return FindFirstLine(key, CaseInsensitiveHash(key));
}

void TKWZIniFileSection::IndexLine(size_t index) {
    const TLine& line = lines_[index];
    const std::wstring_view key = std::wstring_view(line.Text).substr(0, line.KeyLength);
    if (FindFirstLine(key, line.KeyHash) < 0) firstLines_.emplace(FoldCase(key), index);
}

void TKWZIniFileSection::Reindex() {
    firstLines_.clear();
    for (size_t i = 0; i < lines_.size(); ++i) IndexLine(i);
}

void TKWZIniFileSection::Add(std::wstring line) {
    lines_.emplace_back(std::move(line));
    IndexLine(lines_.size() - 1);
}

void TKWZIniFileSection::Put(size_t index, std::wstring line) {
    TLine replacement(std::move(line));
    const TLine& old = lines_[index];
    const bool sameKey = SameKey(std::wstring_view(old.Text).substr(0, old.KeyLength), old.KeyHash,
                                 std::wstring_view(replacement.Text).substr(0, replacement.KeyLength),
                                 replacement.KeyHash);
    lines_[index] = std::move(replacement);
    // A line that keeps its key keeps its place in the index; another key
    // may change which line is the first of two keys.
    if (!sameKey) Reindex();
}

void TKWZIniFileSection::Delete(size_t index) {
    lines_.erase(lines_.begin() + static_cast<ptrdiff_t>(index));
    Reindex();
}

void TKWZIniFileSection::Clear() {
    lines_.clear();
    firstLines_.clear();
}

// --- TKWZIniFile ---

// Brackets a compound change. Leaving by an exception closes the bracket
// without calling OnChanged (a destructor must not throw).
class TKWZIniFile::TUpdateScope {
public:
    explicit TUpdateScope(TKWZIniFile& owner) : owner_(owner) { owner_.BeginUpdate(); }
    ~TUpdateScope() {
        if (done_) return;
        if (--owner_.updateCount_ == 0) owner_.changePending_ = false;
    }
    void End() {
        done_ = true;
        owner_.EndUpdate();
    }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TKWZIniFile& owner_;
    bool done_ = false;
};

TKWZIniFile::TKWZIniFile(const std::wstring& fileName, bool autoSave) : autoSave_(autoSave) {
    if (!fileName.empty()) LoadFromFile(fileName);
}

TKWZIniFile::~TKWZIniFile() {
    if (!autoSave_) return;
    try {
        UpdateFile();
    } catch (...) {
        // Nothing can be reported from a destructor; the file stays as it was.
    }
}

void TKWZIniFile::Changed() {
    modified_ = true;
    if (updateCount_ > 0)
        changePending_ = true;
    else
        Notify();
}

void TKWZIniFile::Notify() {
    if (OnChanged) OnChanged();
}

void TKWZIniFile::BeginUpdate() { ++updateCount_; }

void TKWZIniFile::EndUpdate() {
    if (updateCount_ == 0) return;
    if (--updateCount_ > 0 || !changePending_) return;
    changePending_ = false;
    Notify();
}

TKWZIniFileSection* TKWZIniFile::FindSection(std::wstring_view name) const {
    const uint32_t hash = CaseInsensitiveHash(name);
    TKWZIniFileSection* last = lastSection_.load(std::memory_order_acquire);
    if (last && SameKey(last->Name(), last->NameHash(), name, hash)) return last;
    // Sections are unique by name, so at most one of the sections filed
    // under the same upper-cased name matches.
    auto [first, end] = sectionIndex_.equal_range(FoldCase(name));
    for (auto it = first; it != end; ++it) {
        if (SameKey(it->second->Name(), hash, name, hash)) {
            lastSection_.store(it->second, std::memory_order_release);
            return it->second;
        }
    }
    return nullptr;
}

TKWZIniFileSection& TKWZIniFile::AddSection(std::wstring_view name) {
    sections_.push_back(std::make_unique<TKWZIniFileSection>(std::wstring(name)));
    TKWZIniFileSection* added = sections_.back().get();
    lastSection_.store(added, std::memory_order_release);
    sectionIndex_.emplace(FoldCase(added->Name()), added);
    return *added;
}

TKWZIniFileSection& TKWZIniFile::FindOrAddSection(std::wstring_view name) {
    if (TKWZIniFileSection* section = FindSection(name)) return *section;
    return AddSection(name);
}

bool TKWZIniFile::ValueExists(std::wstring_view section, std::wstring_view key) const {
    const TKWZIniFileSection* s = FindSection(section);
    return s && s->IndexOfKey(key) >= 0;
}

bool TKWZIniFile::SectionExists(std::wstring_view section) const { return FindSection(section) != nullptr; }

bool TKWZIniFile::IsEmpty() const { return sections_.empty(); }

bool TKWZIniFile::TryReadString(std::wstring_view section, std::wstring_view key, std::wstring& value) const {
    const TKWZIniFileSection* s = FindSection(section);
    if (!s) return false;
    ptrdiff_t index = s->IndexOfKey(key);
    if (index < 0) return false;
    value.assign(s->Value(static_cast<size_t>(index)));
    return true;
}

std::wstring TKWZIniFile::ReadString(std::wstring_view section, std::wstring_view key, std::wstring_view def) const {
    std::wstring value;
    if (!TryReadString(section, key, value)) value.assign(def);
    return value;
}

int TKWZIniFile::ReadInteger(std::wstring_view section, std::wstring_view key, int def) const {
    std::wstring text;
    int value = 0;
    if (TryReadString(section, key, text) && ParseInteger(text, value)) return value;
    return def;
}

bool TKWZIniFile::ReadBool(std::wstring_view section, std::wstring_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TKWZIniFile::ReadStream(std::wstring_view section, std::wstring_view key, TStream& stream) const {
    std::wstring text = ReadString(section, key);
    if (text.empty() || text.size() % 2 != 0) return false;
    std::vector<uint8_t> bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int hi = HexDigit(text[2 * i]);
        int lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    stream.WriteBuffer(bytes.data(), bytes.size());
    stream.SetPosition(0);
    return true;
}

void TKWZIniFile::ReadSection(std::wstring_view section, std::vector<std::wstring>& keys) const {
    keys.clear();
    const TKWZIniFileSection* s = FindSection(section);
    if (!s) return;
    for (size_t i = 0; i < s->Count(); ++i) {
        std::wstring_view key = s->Key(i);
        if (!key.empty()) keys.emplace_back(key);
    }
}

std::wstring TKWZIniFile::ReadSectionText(std::wstring_view section) const {
    std::wstring text;
    const TKWZIniFileSection* s = FindSection(section);
    if (!s) return text;
    for (size_t i = 0; i < s->Count(); ++i) {
        text += (*s)[i];
        text += kCRLF;
    }
    return text;
}

void TKWZIniFile::WriteString(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    TKWZIniFileSection& s = FindOrAddSection(section);
    std::wstring line;
    line.reserve(key.size() + 1 + value.size());
    line.append(key).append(1, L'=').append(value);
    ptrdiff_t index = s.IndexOfKey(key);
    if (index >= 0)
        s.Put(static_cast<size_t>(index), std::move(line));
    else
        s.Add(std::move(line));
    Changed();
}

void TKWZIniFile::WriteInteger(std::wstring_view section, std::wstring_view key, int value) {
    WriteString(section, key, IntToStr(value));
}

void TKWZIniFile::WriteBool(std::wstring_view section, std::wstring_view key, bool value) {
    WriteInteger(section, key, value ? 1 : 0);
}

void TKWZIniFile::WriteStream(std::wstring_view section, std::wstring_view key, TStream& stream) {
    stream.SetPosition(0);
    std::vector<uint8_t> bytes = ReadToEnd(stream);
    if (bytes.empty()) {
        DeleteKey(section, key);
        return;
    }
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring text(bytes.size() * 2, L'0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        text[2 * i] = kHex[bytes[i] >> 4];
        text[2 * i + 1] = kHex[bytes[i] & 0x0F];
    }
    WriteString(section, key, text);
}

void TKWZIniFile::DeleteKey(std::wstring_view section, std::wstring_view key) {
    if (TKWZIniFileSection* s = FindSection(section)) {
        ptrdiff_t index = s->IndexOfKey(key);
        if (index >= 0) s->Delete(static_cast<size_t>(index));
    }
    Changed();
}

bool TKWZIniFile::EraseSection(std::wstring_view section) {
    TKWZIniFileSection* s = FindSection(section);
    if (s) {
        if (lastSection_.load() == s) lastSection_.store(nullptr);
        auto [first, last] = sectionIndex_.equal_range(FoldCase(s->Name()));
        sectionIndex_.erase(std::find_if(first, last, [s](const auto& entry) { return entry.second == s; }));
        sections_.erase(std::find_if(sections_.begin(), sections_.end(), [s](const auto& p) { return p.get() == s; }));
    }
    Changed();
    return s != nullptr;
}

void TKWZIniFile::Clear() {
    lastSection_.store(nullptr);
    sectionIndex_.clear();
    sections_.clear();
    Changed();
}

void TKWZIniFile::WriteSectionText(std::wstring_view section, std::wstring_view text) {
    // The lines are cut before the section is emptied: the text may be one
    // of its lines.
    std::vector<std::wstring> lines;
    SplitLines(text, [&lines](std::wstring_view line, bool last) {
        if (!(last && line.empty())) lines.emplace_back(line);
    });
    TKWZIniFileSection& s = FindOrAddSection(section);
    s.Clear();
    for (auto& line : lines) s.Add(std::move(line));
    Changed();
}

void TKWZIniFile::ReadText(std::wstring_view text) {
    TKWZIniFileSection* current = nullptr;
    SplitLines(text, [this, &current](std::wstring_view line, bool) {
        if (line.empty()) return;
        if (line.front() == L'[') {
            std::wstring_view name = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::wstring_view();
            current = &FindOrAddSection(name);
        } else if (current) {
            current->Add(std::wstring(line));
        }
    });
}

void TKWZIniFile::LoadFromText(std::wstring_view text) {
    // A copy, since clearing may free the text (it may be one of the lines).
    LoadOwnedText(std::wstring(text));
}

void TKWZIniFile::LoadOwnedText(std::wstring text) {
    TUpdateScope scope(*this);
    Clear();
    ReadText(text);
    scope.End();
}

void TKWZIniFile::ReadBytes(const std::vector<uint8_t>& bytes) {
    TKWZTextEncoding found = encoding_;
    std::wstring text = DecodeText(bytes.data(), bytes.size(), found);
    encoding_ = found;
    LoadOwnedText(std::move(text));
}

void TKWZIniFile::LoadFromStream(TStream& stream) {
    TUpdateScope scope(*this);
    Clear();
    ReadBytes(ReadToEnd(stream));
    scope.End();
}

void TKWZIniFile::LoadFromFile(const std::wstring& fileName) {
    TUpdateScope scope(*this);
    Clear();
    fileName_ = fileName;
    std::vector<uint8_t> bytes;
    bool opened = false;
    try {
        TFileStream file(fileName, FileMode::OpenRead);
        opened = true;
        bytes = ReadToEnd(file);
    } catch (const Exception&) {
        // A missing, locked or unreadable file leaves the object empty.
        bytes.clear();
    }
    if (opened) ReadBytes(bytes);
    modified_ = false;
    scope.End();
}

void TKWZIniFile::SaveToStream(TStream& stream, std::optional<TKWZTextEncoding> encoding) const {
    const TKWZTextEncoding enc = encoding.value_or(TKWZTextEncoding::UTF16LE);
    std::wstring text;
    for (const auto& section : sections_) {
        if (section->Count() == 0) continue;
        text += L'[';
        text += section->Name();
        text += L']';
        text += kCRLF;
        for (size_t i = 0; i < section->Count(); ++i) {
            text += (*section)[i];
            text += kCRLF;
        }
        text += kCRLF;
    }
    std::vector<uint8_t> bytes = ByteOrderMark(enc);
    std::vector<uint8_t> body = EncodeText(text, enc);
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), bytes.size());
}

bool TKWZIniFile::SaveToFile(const std::wstring& fileName, std::optional<TKWZTextEncoding> encoding) const {
    TMemoryStream content;
    SaveToStream(content, encoding);
    ClearFileAttributes(fileName);
    try {
        // Written beside the file and moved over it when complete: a failed
        // write leaves the old file whole, and the move replaces this name
        // only, never a file that a link or a second name leads to. It is on
        // the disk before the move, so a power loss leaves the old file or
        // the new one, never an empty one (the files are few and small).
        TReplacingFileStream file(fileName);
        const std::vector<uint8_t>& bytes = content.Bytes();
        for (size_t pos = 0; pos < bytes.size(); pos += kFileBufferSize)
            file.WriteBuffer(bytes.data() + pos, std::min(kFileBufferSize, bytes.size() - pos));
        file.Flush();
        file.Commit();
    } catch (const Exception&) {
        return false;
    }
    return true;
}

bool TKWZIniFile::UpdateFile() {
    if (fileName_.empty() || !modified_) return true;
    if (!SaveToFile(fileName_, encoding_)) return false;
    modified_ = false;
    return true;
}

void TKWZIniFile::Assign(const TKWZIniFile* source) {
    // The source is written out before this object is cleared, so that
    // assigning an object to itself keeps its content.
    TMemoryStream copy;
    if (source) source->SaveToStream(copy, TKWZTextEncoding::UTF16LE);
    TUpdateScope scope(*this);
    Clear();
    if (source) {
        copy.SetPosition(0);
        LoadFromStream(copy);
    }
    scope.End();
}

void TKWZIniFile::Merge(const TKWZIniFile& source, bool overwrite) {
    TUpdateScope scope(*this);
    for (size_t si = 0; si < source.sections_.size(); ++si) {
        const TKWZIniFileSection& from = *source.sections_[si];
        if (TKWZIniFileSection* here = FindSection(from.Name())) {
            for (size_t i = 0; i < from.Count(); ++i) {
                std::wstring_view key = from.Key(i);
                if (key.empty()) continue;
                if (!overwrite && here->IndexOfKey(key) >= 0) continue;
                // The source's value is that of the key's first line there.
                std::wstring value(from.Value(static_cast<size_t>(from.IndexOfKey(key))));
                WriteString(from.Name(), std::wstring(key), value);
            }
        } else {
            TKWZIniFileSection& added = AddSection(from.Name());
            for (size_t i = 0; i < from.Count(); ++i) added.Add(from[i]);
            Changed();
        }
    }
    scope.End();
}

}  // namespace kwz
