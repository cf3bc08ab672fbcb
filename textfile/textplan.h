// What the writer and its plan share inside the text-file layer.
#pragma once

#include <string>
#include <vector>

#include "textfile/textfile.h"

// The directory part of a path ("." for a bare name).
std::string text_directory_of(const std::string& path);

// One extended attribute (an ACL is the attribute system.posix_acl_access).
struct TextXattr {
    std::string name;
    std::string value;
};

// Reads the extended attributes of the file open in fd into out (when given)
// that a new file must carry to stand in for it. False when one of them
// cannot be read or could not be set on a file of ours.
bool text_read_xattrs(int fd, std::vector<TextXattr>* out);
