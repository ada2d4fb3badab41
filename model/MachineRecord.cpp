/*
 * Assigns all fourteen fields of a record one by one; the name passes through Sj, so it is held as
 * CP932 bytes.
 */
#include "model/MachineRecord.h"

#include "platform/Cp932.h"

MachineRecord NewMachineDefaults()
{
    MachineRecord m;
    m.Name = Sj("CR新基準");
    m.Ratio = 359.0;
    m.Dedama = 2300;
    m.Sidou = 6;
    m.Bairitsu = 1.94;
    m.Type = 3;
    m.Totunyu = 0.5;
    m.Uwanose = 1;
    m.Kakuhen = 2300;
    m.Zougen = 0;
    m.KeizokuMode = 1;
    m.Keizoku = 0.5;
    m.Limit = 5;
    m.Omake = 0;
    return m;
}
