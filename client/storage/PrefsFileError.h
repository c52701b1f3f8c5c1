#pragma once
// The preference file could not be read or written because the device's storage failed: no free
// file descriptor, an I/O error, no memory, a full or read-only disk, no permission. Damaged
// content is not this error; the store moves such a file aside and starts empty.
//
// Whatever operation threw it changed nothing, neither in memory nor on disk. A failed read is
// tried again by the next preference operation, a failed write by the next Save. Code that acts
// for the user (sign-in, for instance) catches it and tells the user that the device's storage
// could not be read or written; what() is meant for the log: it names the file and the system's
// reason, never the file's content.
#include <stdexcept>
#include <string>

namespace Corvel::Data {

class PrefsFileError : public std::runtime_error {
 public:
  enum class Operation { Read, Write };

  PrefsFileError(Operation operation, const std::string& what)
      : std::runtime_error(what), operation_(operation) {}

  Operation GetOperation() const { return operation_; }

 private:
  Operation operation_;
};

}  // namespace Corvel::Data
