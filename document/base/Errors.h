#pragma once
// The error classes the program raises. Messages are UTF-8; the error box shows them.
#include <stdexcept>
#include <string>

namespace ardelka {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Strict UTF-8 decoding met an ill-formed sequence.
class EEncodingError : public Exception {
public:
    using Exception::Exception;
};

// Base of the file errors, as the stream classes raise them.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

} // namespace ardelka
