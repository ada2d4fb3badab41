#pragma once
// The one error type of the core: a text that had to be a number (or had to be CP932) and was
// not. It carries the user's message as CP932 bytes; the windows and the CLI convert it at the
// edge and show it.
#include <stdexcept>
#include <string>

class EConvertError : public std::runtime_error
{
public:
    explicit EConvertError(const std::string& messageCp932)
        : std::runtime_error(messageCp932), Message(messageCp932)
    {
    }
    std::string Message; // CP932
};

// A write to a file that did not reach the disk, as "%s に書き込めません" with the path.
class EWriteError : public std::runtime_error
{
public:
    explicit EWriteError(const std::string& messageCp932)
        : std::runtime_error(messageCp932), Message(messageCp932)
    {
    }
    std::string Message; // CP932
};

// A calculation that has no result for the inputs (a machine whose probability-change payout
// is 0 cannot give spins per hour). Carries the user's message as CP932; no NaN or infinity
// ever reaches a text in its place.
class ECalculationError : public std::runtime_error
{
public:
    explicit ECalculationError(const std::string& messageCp932)
        : std::runtime_error(messageCp932), Message(messageCp932)
    {
    }
    std::string Message; // CP932
};
