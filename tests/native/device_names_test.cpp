// Path parts that Windows maps to devices.
#include "lib/device_names.h"

#include <gtest/gtest.h>

#include "lib/strings.h"

using kwz::FindDevicePart;
using kwz::IsDeviceName;

// Names match in any case and remain devices with an extension, trailing dots or spaces, a space
// before the extension, superscript digits after COM or LPT, or in the CONIN$ and CONOUT$ forms.
TEST(DeviceNames, PartsThatNameDevices) {
    for (const wchar_t* name : {L"NUL", L"con", L"Aux", L"PRN", L"COM1", L"com9", L"LPT1", L"lpt9", L"aux.dll",
                                L"NUL.txt.bak", L"con.", L"AUX  ", L"nul. . ", L"COM\u00B9", L"lpt\u00B3.x",
                                L"CONIN$", L"conout$", L"aux .dll"})
        EXPECT_TRUE(IsDeviceName(name)) << kwz::WideToUtf8(name);
    for (const wchar_t* name : {L"", L".", L"NULL", L"console", L"auxiliary.dll", L"COM", L"COM0", L"COM10", L"LPT",
                                L"xaux", L"aux_", L"_nul.dll", L"CON1", L"com1x.dll", L" aux"})
        EXPECT_FALSE(IsDeviceName(name)) << kwz::WideToUtf8(name);
}

TEST(DeviceNames, FirstDevicePartOfAPath) {
    EXPECT_EQ(FindDevicePart(L"C:\\Apps\\YAVO\\Plugins\\aux.dll"), L"aux.dll");
    EXPECT_EQ(FindDevicePart(L"C:\\Apps\\con\\x.dll"), L"con");
    EXPECT_EQ(FindDevicePart(L"C:/Apps/LPT1/x.dll"), L"LPT1");
    EXPECT_EQ(FindDevicePart(L"NUL"), L"NUL");
    // Only whole parts between slashes count: a part that merely ends in aux.dll stays ordinary,
    // and a bare drive gives an empty result.
    EXPECT_EQ(FindDevicePart(L"C:\\Apps\\YAVO\\Plugins\\yavo_aux.dll"), L"");
    EXPECT_EQ(FindDevicePart(L"C:"), L"");
}
