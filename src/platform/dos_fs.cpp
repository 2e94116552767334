// DOS path names and 8.3 names, wildcard matching, and the in-memory file
// system an unmounted drive holds until the machine is reset.
#include "platform/dos_fs.hpp"

#include <algorithm>
#include <array>

namespace kelter::platform {

namespace {

// Lower-case letters, spaces, wildcards and bytes above 127 all fail here, so callers convert to
// upper case before they check.
bool valid_name_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// Converts only a to z; digits, signs and bytes above 127 pass through unchanged.
char upper_char(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string rtrim_spaces(std::string_view s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

// One name as DOS keeps it: upper case, the name cut to 8 and the extension
// to 3 characters (DOS drops what is longer without an error), trailing
// spaces and a final dot dropped. nullopt when nothing valid remains or a
// character is not allowed in a name.
std::optional<std::string> canonical_name(std::string_view raw, bool allow_wildcards, bool& wild) {
  std::string s;
  for (char c : raw) s += upper_char(c);
  // The first dot splits the name. Without one, substr(0, npos) takes the whole string as the name
  // and the extension stays empty.
  const size_t dot = s.find('.');
  std::string name = rtrim_spaces(std::string_view(s).substr(0, dot));
  std::string ext =
      dot == std::string::npos ? "" : rtrim_spaces(std::string_view(s).substr(dot + 1));
  // A second dot ends up in the extension, so "A.B.C" is refused. This runs before the cut to 3,
  // which could otherwise drop the dot and let the name pass.
  if (ext.find('.') != std::string::npos) return std::nullopt;
  // "LONGFILENAME.TEXT" becomes "LONGFILE.TEX".
  name = name.substr(0, 8);
  ext = ext.substr(0, 3);
  // Sets wild even when wildcards are not allowed, so that dos_parse_path can tell a refused
  // wildcard from a bad character.
  auto ok = [&](char c) {
    if (c == '?' || c == '*') {
      wild = true;
      return allow_wildcards;
    }
    return valid_name_char(c);
  };
  if (name.empty() || !std::all_of(name.begin(), name.end(), ok) ||
      !std::all_of(ext.begin(), ext.end(), ok))
    return std::nullopt;
  return ext.empty() ? name : name + "." + ext;
}

// Expects upper case and ignores the extension, so "NUL.TXT" is the NUL device too. COM1 to COM4
// count as AUX and LPT1 to LPT3 as PRN; LPT4 is an ordinary name.
DosDevice device_of(std::string_view name) {
  name = name.substr(0, name.find('.'));
  if (name == "CON") return DosDevice::Con;
  if (name == "NUL") return DosDevice::Nul;
  if (name == "AUX") return DosDevice::Aux;
  if (name == "PRN") return DosDevice::Prn;
  if (name.size() == 4 && name[3] >= '1' && name[3] <= '4') {
    if (name.substr(0, 3) == "COM") return DosDevice::Aux;
    if (name.substr(0, 3) == "LPT" && name[3] <= '3') return DosDevice::Prn;
  }
  return DosDevice::None;
}

// Joins the first n parts with backslashes, without a drive or a leading backslash; n of 0 gives
// an empty string, the root.
std::string join(const DosComponents& parts, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += (i ? "\\" : "") + parts[i];
  return s;
}

}  // namespace

// Turns a path text into a drive and a list of canonical names counted from the root. It starts
// with the current directory's parts unless the path is absolute, then applies each piece in turn.
// Nothing is looked up on the drive, so success does not mean that the path exists.
ParsedPath dos_parse_path(const DosState& d, std::string_view text, bool allow_wildcards) {
  ParsedPath out;
  DosPath& p = out.path;
  p.drive = d.current_drive;
  if (text.size() >= 2 && text[1] == ':') {
    const char l = upper_char(text[0]);
    if (l < 'A' || l > 'Z') return {p, kErrPathNotFound};
    p.drive = l - 'A';
    text.remove_prefix(2);
  }
  if (text.empty()) return {p, kErrPathNotFound};
  const bool absolute = text.front() == '\\' || text.front() == '/';
  if (!absolute) {
    // Relative to the drive's own current directory, also for "C:..\X".
    const std::string& cwd = d.drives[static_cast<size_t>(p.drive)].cwd;
    // "GAMES\MAPS" gives the parts GAMES and MAPS, and an empty directory, the root, gives none.
    // The last piece has no separator, so sep becomes the size and start moves past it, ending the
    // loop.
    size_t start = 0;
    while (start < cwd.size()) {
      const size_t sep = std::min(cwd.find('\\', start), cwd.size());
      p.parts.push_back(cwd.substr(start, sep - start));
      start = sep + 1;
    }
  } else {
    text.remove_prefix(1);
  }
  std::vector<std::string_view> raw;
  size_t start = 0;
  // The <= keeps a final empty piece: "A\B\" splits into "A", "B" and "", and the lone "\",
  // already stripped to nothing, into a single "".
  while (start <= text.size()) {
    size_t sep = text.find_first_of("\\/", start);
    if (sep == std::string_view::npos) sep = text.size();
    raw.push_back(text.substr(start, sep - start));
    start = sep + 1;
  }
  // A path ending in a separator names a folder: "DIR\" is "DIR".
  if (raw.size() > 1 && raw.back().empty()) raw.pop_back();
  for (size_t i = 0; i < raw.size(); ++i) {
    const bool last = i + 1 == raw.size();
    const std::string_view r = raw[i];
    // One trailing empty piece is already gone, so an empty one here is either the bare root or a
    // doubled separator, as in "A\\B", which fails.
    if (r.empty()) {
      if (raw.size() == 1 && absolute) break;  // the root itself
      return {p, kErrPathNotFound};
    }
    if (r == ".") continue;
    if (r == "..") {
      // Never past the root: DOS answers path not found.
      if (p.parts.empty()) return {p, kErrPathNotFound};
      p.parts.pop_back();
      continue;
    }
    bool wild = false;
    auto name = canonical_name(r, allow_wildcards && last, wild);
    // A bad character in the last name gives file not found, while a bad folder name or a wildcard
    // where none is allowed gives path not found.
    if (!name) return {p, last && !wild ? kErrFileNotFound : kErrPathNotFound};
    const DosDevice dev = device_of(*name);
    if (dev != DosDevice::None) {
      // A device stands for itself in any folder; it holds no names below it.
      if (!last) return {p, kErrPathNotFound};
      p.device = dev;
    }
    // Only the last name can make this true, since a wildcard in an earlier one has already
    // returned an error.
    p.wildcards = wild;
    p.parts.push_back(*name);
  }
  // DOS's limits: a folder of at most 63 characters, a path of at most 79.
  if (p.parts.size() > 1 && join(p.parts, p.parts.size() - 1).size() > kMaxCurrentDirectory)
    return {p, kErrPathNotFound};
  // Both lengths are taken after "." and ".." are resolved and count the separators between names,
  // but not the drive or the leading backslash.
  if (join(p.parts, p.parts.size()).size() > kMaxProgramPath) return {p, kErrPathNotFound};
  return out;
}

std::string dos_fcb_name(std::string_view name) {
  std::string out(11, ' ');
  const size_t dot = name.find('.');
  auto fill = [&](std::string_view part, size_t at, size_t width) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      // A star fills the rest of its field with question marks and whatever follows it there is
      // ignored, so "A*B" equals "A*".
      if (part[i] == '*') {
        for (size_t j = i; j < width; ++j) out[at + j] = '?';
        return;
      }
      out[at + i] = part[i];
    }
  };
  // Splitting these two at their first dot would leave an empty name, so they are copied whole.
  if (name == "." || name == "..") {
    out.replace(0, name.size(), name);
    return out;
  }
  fill(name.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) fill(name.substr(dot + 1), 8, 3);
  return out;
}

bool dos_name_matches(const std::string& fcb_pattern, std::string_view name) {
  const std::string n = dos_fcb_name(name);
  for (size_t i = 0; i < 11; ++i)
    if (fcb_pattern[i] != '?' && fcb_pattern[i] != n[i]) return false;
  return true;
}

// Gives the upper-case DOS name of a host file, or nullopt if it does not fit 8.3 as it stands.
// Unlike canonical_name it never shortens, but host names that differ only in case still give the
// same result.
std::optional<std::string> dos_name_of_host(std::string_view host_name) {
  if (host_name.empty() || host_name.size() > 12 || host_name == "." || host_name == "..")
    return std::nullopt;
  std::string up;
  for (char c : host_name) up += upper_char(c);
  const size_t dot = up.find('.');
  const std::string_view name = std::string_view(up).substr(0, dot);
  const std::string_view ext = dot == std::string::npos ? "" : std::string_view(up).substr(dot + 1);
  if (name.empty() || name.size() > 8) return std::nullopt;
  // "README." is refused for its empty extension; "A.B.C" passes here but fails below, because a
  // dot is not a valid name character.
  if (dot != std::string::npos && (ext.empty() || ext.size() > 3)) return std::nullopt;
  if (!std::all_of(name.begin(), name.end(), valid_name_char) ||
      !std::all_of(ext.begin(), ext.end(), valid_name_char))
    return std::nullopt;
  // A host file named as a device would be hidden behind the device.
  if (device_of(up) != DosDevice::None) return std::nullopt;
  return up;
}

namespace {

// An open file on the in-memory tree. It shares ownership of the node, so the data outlives
// removal of the directory entry, and all handles on one node see each other's writes at once.
class MemFile final : public FileData {
 public:
  explicit MemFile(std::shared_ptr<MemNode> n) : node_(std::move(n)) {}
  int64_t read(uint32_t pos, uint8_t* dst, uint32_t n) override {
    const auto& d = node_->data;
    // Reading at or past the end gives 0 bytes. The check also keeps the subtraction below from
    // wrapping.
    if (pos >= d.size()) return 0;
    const uint32_t k = std::min<uint32_t>(n, static_cast<uint32_t>(d.size() - pos));
    std::copy_n(d.begin() + pos, k, dst);
    return k;
  }
  int64_t write(uint32_t pos, const uint8_t* src, uint32_t n, uint16_t&) override {
    auto& d = node_->data;
    // The sum is taken in 64 bits so that a position near 4 GB cannot wrap. A gap is filled with
    // zeros: 4 bytes written at 10 into a 5-byte file make it 14 long, with bytes 5 to 9 zero.
    if (uint64_t{pos} + n > d.size()) d.resize(size_t{pos} + n);
    std::copy_n(src, n, d.begin() + pos);
    return n;
  }
  // Can also lengthen the file, filling the new part with zeros.
  uint16_t truncate(uint32_t size) override {
    node_->data.resize(size);
    return 0;
  }
  uint32_t size() override { return static_cast<uint32_t>(node_->data.size()); }
  DosStamp stamp() override { return node_->stamp; }
  void set_stamp(DosStamp s) override { node_->stamp = s; }
  uint16_t commit() override { return 0; }

 private:
  std::shared_ptr<MemNode> node_;
};

// The directory bit is derived from the node's dir flag, so set_attributes cannot turn a folder
// into a file.
FsEntry entry_of(const std::string& name, const MemNode& n) {
  return FsEntry{name, n.dir, static_cast<uint8_t>(n.attributes | (n.dir ? kAttrDirectory : 0)),
                 static_cast<uint32_t>(n.data.size()), n.stamp};
}

// A thin view of a tree of nodes: it keeps nothing but the shared root, so every instance made on
// the same root sees the same files.
class MemFs final : public DriveFs {
 public:
  explicit MemFs(std::shared_ptr<MemNode> root) : root_(std::move(root)) {}

  // Appends to out without clearing it; an empty path lists the root.
  uint16_t list(const DosComponents& dir, std::vector<FsEntry>& out) override {
    MemNode* d = walk(dir, dir.size());
    if (!d) return kErrPathNotFound;
    for (const auto& [name, node] : d->children) out.push_back(entry_of(name, *node));
    return 0;
  }
  uint16_t stat(const DosComponents& path, FsEntry& out) override {
    MemNode* parent = nullptr;
    std::shared_ptr<MemNode> n;
    if (uint16_t e = find(path, parent, n)) return e;
    out = entry_of(path.back(), *n);
    return 0;
  }
  // The path must hold at least one name, the folder to create. An existing file or folder of that
  // name gives access denied.
  uint16_t make_dir(const DosComponents& path, DosStamp now) override {
    MemNode* parent = walk(path, path.size() - 1);
    if (!parent) return kErrPathNotFound;
    if (parent->children.count(path.back())) return kErrAccessDenied;
    auto n = std::make_shared<MemNode>();
    n->dir = true;
    n->stamp = now;
    parent->children[path.back()] = n;
    return 0;
  }
  uint16_t remove_dir(const DosComponents& path) override {
    MemNode* parent = nullptr;
    std::shared_ptr<MemNode> n;
    // Any failed lookup, or a file in the folder's place, is reported as path not found. The order
    // matters: n is null when find fails.
    if (find(path, parent, n) || !n->dir) return kErrPathNotFound;
    if (!n->children.empty() || (n->attributes & kAttrReadOnly)) return kErrAccessDenied;
    parent->children.erase(path.back());
    return 0;
  }
  uint16_t remove_file(const DosComponents& path) override {
    MemNode* parent = nullptr;
    std::shared_ptr<MemNode> n;
    if (uint16_t e = find(path, parent, n)) return e;
    if (n->dir || (n->attributes & kAttrReadOnly)) return kErrAccessDenied;
    parent->children.erase(path.back());
    return 0;
  }
  uint16_t rename(const DosComponents& from, const DosComponents& to) override {
    MemNode* parent = nullptr;
    std::shared_ptr<MemNode> n;
    if (uint16_t e = find(from, parent, n)) return e;
    MemNode* target = walk(to, to.size() - 1);
    if (!target) return kErrPathNotFound;
    // The source is still in the tree here, so renaming something to its own name is refused as
    // well.
    if (target->children.count(to.back())) return kErrAccessDenied;
    // DOS renames a folder in place but moves only files.
    if (n->dir && target != parent) return kErrAccessDenied;
    // n keeps the node alive between the erase and the insert. The node itself moves, so open
    // handles, data and attributes go with it.
    parent->children.erase(from.back());
    target->children[to.back()] = n;
    return 0;
  }
  uint16_t set_attributes(const DosComponents& path, uint8_t attributes) override {
    MemNode* parent = nullptr;
    std::shared_ptr<MemNode> n;
    if (uint16_t e = find(path, parent, n)) return e;
    n->attributes = attributes;
    return 0;
  }
  uint16_t open(const DosComponents& path, bool, bool create, uint8_t attributes, DosStamp now,
                std::shared_ptr<FileData>& out) override {
    MemNode* parent = walk(path, path.size() - 1);
    if (!parent) return kErrPathNotFound;
    auto it = parent->children.find(path.back());
    if (it == parent->children.end()) {
      if (!create) return kErrFileNotFound;
      auto n = std::make_shared<MemNode>();
      n->attributes = attributes;
      n->stamp = now;
      it = parent->children.emplace(path.back(), n).first;
    } else if (it->second->dir) {
      return kErrAccessDenied;
    } else if (create) {
      if (it->second->attributes & kAttrReadOnly) return kErrAccessDenied;
      // Creating over an existing file empties the same node instead of replacing it, so handles
      // already open on it see the file become empty.
      it->second->data.clear();
      it->second->attributes = attributes;
      it->second->stamp = now;
    }
    out = std::make_shared<MemFile>(it->second);
    return 0;
  }
  uint64_t used(uint32_t cluster) override { return used_by(*root_, cluster); }

 private:
  // Adds up the space in whole clusters: with 512-byte clusters a file of 513 bytes takes 1024 and
  // an empty one 0. Each folder below the root costs one cluster plus its contents. The cluster
  // size must not be 0.
  static uint64_t used_by(const MemNode& n, uint32_t cluster) {
    uint64_t total = 0;
    for (const auto& [name, c] : n.children) {
      total += c->dir ? cluster + used_by(*c, cluster)
                      : (c->data.size() + cluster - 1) / cluster * cluster;
    }
    return total;
  }
  // Follows the first n names down from the root; n of 0 gives the root itself. Returns null if a
  // name is missing or is a file. The pointer is borrowed from the tree.
  MemNode* walk(const DosComponents& parts, size_t n) {
    MemNode* at = root_.get();
    for (size_t i = 0; i < n; ++i) {
      auto it = at->children.find(parts[i]);
      if (it == at->children.end() || !it->second->dir) return nullptr;
      at = it->second.get();
    }
    return at;
  }
  // Path not found means that a folder on the way is missing, file not found that only the last
  // name is. The root has no entry in a parent, so an empty path fails. n is set only on success.
  uint16_t find(const DosComponents& path, MemNode*& parent, std::shared_ptr<MemNode>& n) {
    if (path.empty()) return kErrPathNotFound;
    parent = walk(path, path.size() - 1);
    if (!parent) return kErrPathNotFound;
    auto it = parent->children.find(path.back());
    if (it == parent->children.end()) return kErrFileNotFound;
    n = it->second;
    return 0;
  }
  std::shared_ptr<MemNode> root_;
};

}  // namespace

// Builds a new view on each call, while the state behind it stays in the drive's DriveFiles,
// created on first use. A mounted drive goes to the host folder; any other gets the in-memory
// tree, which starts as an empty root.
std::unique_ptr<DriveFs> dos_drive_fs(DosState& d, int drive) {
  DriveState& dr = d.drives[static_cast<size_t>(drive)];
  if (!dr.files) dr.files = std::make_shared<DriveFiles>();
  if (!dr.mount.empty()) return dos_host_fs(dr.mount, *dr.files);
  if (!dr.files->root) {
    dr.files->root = std::make_shared<MemNode>();
    dr.files->root->dir = true;
  }
  return std::make_unique<MemFs>(dr.files->root);
}

}  // namespace kelter::platform
