#pragma once
// The core's error types. Each carries the user's message as CP932 bytes; the windows and the
// CLI convert it at the edge and show it. They share one base, so a catch-all that only shows
// the message needs one clause.
#include <stdexcept>
#include <string>

class ETsrError : public std::runtime_error
{
public:
    explicit ETsrError(const std::string& messageCp932)
        : std::runtime_error(messageCp932), Message(messageCp932)
    {
    }
    std::string Message; // CP932
};

// A text that had to be a number (or had to be CP932) and was not.
class EConvertError : public ETsrError
{
public:
    using ETsrError::ETsrError;
};

// A write to a file that did not reach the disk, as "%s に書き込めません" with the path.
class EWriteError : public ETsrError
{
public:
    using ETsrError::ETsrError;
};

// A calculation that has no result for the inputs (a machine whose probability-change payout
// is 0 cannot give spins per hour). No NaN or infinity ever reaches a text in its place.
class ECalculationError : public ETsrError
{
public:
    using ETsrError::ETsrError;
};
