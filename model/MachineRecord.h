#pragma once
// One machine's specification: the fourteen fields of a machine line, in line order.
// A plain record with no behaviour; the line itself is read and checked in MachineLine.h, and
// the library's line operations are TPFile's (TPFile.h).
#include <cstdint>
#include <string>

struct MachineRecord {
    std::string Name;    // CP932, no comma
    double Ratio = 0;    // first hit 1 in Ratio per spin
    int32_t Dedama = 0;  // balls per jackpot
    int32_t Sidou = 0;   // balls per ball into the start pocket
    double Bairitsu = 0; // payout per first hit in units of Dedama (estimated, never typed)
    int32_t Type =
        0; // 0 normal, 1 held-ball streak, 2 right type, 3 card reader, 4 cash time-short
    double Totunyu = 0;      // chance that a jackpot leads into a streak
    int32_t Uwanose = 0;     // jackpots granted per entry into probability change
    int32_t Kakuhen = 0;     // balls per jackpot during probability change
    int32_t Zougen = 0;      // balls added to (taken from) each jackpot during probability change
    int32_t KeizokuMode = 0; // 0 no re-draw, 1 every time, 2 when the right ends
    double Keizoku = 0;      // continuation rate
    int32_t Limit = 0;       // cap on a streak's jackpots; 9999 = no limiter
    int32_t Omake = 0;       // bonus time-short spins when a streak ends

    bool operator==(const MachineRecord&) const = default;
};

// The machine a new entry starts from in the editor: the card-reader example of the line
// format, CR新基準,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0.
MachineRecord NewMachineDefaults();

// The limiter value that means "no limiter".
inline constexpr int32_t NoLimiter = 9999;
