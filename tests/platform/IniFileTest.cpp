/*
 * Tests TIniFile: section and key lookup that ignores case, typed reads that fall back to
 * defaults, writes that reach the file key by key in CR LF profile format, and failed writes that
 * throw EFileError while leaving the file and the read values as they were. In Deferred mode,
 * writes stay in memory and are visible to reads until UpdateFile puts them all on disk.
 */
#include "WorkDir.h"

#include "Exceptions.h"
#include "IniFile.h"

#include <gtest/gtest.h>

using platform::TIniFile;
using testsupport::TempWorkDir;

TEST(IniFile, ReadsTypedValuesWithDefaults)
{
    TempWorkDir dir;
    dir.write("s.ini", "[Settings]\r\nFontSize=abc\r\nLeftSide=250\r\nHotTrack=2\r\nShowLines=0\r\n"
                       "fontname = Tahoma \r\nNeg=-1\r\nHex=$1F\r\n[Other]\r\nLeftSide=9\r\n");
    const TIniFile ini("s.ini");
    EXPECT_EQ(ini.ReadInteger("Settings", "FontSize", 8), 8);
    // Names match whatever their case, and LeftSide in [Other] is kept apart from the one in
    // [Settings].
    EXPECT_EQ(ini.ReadInteger("settings", "LEFTSIDE", 200), 250);
    EXPECT_EQ(ini.ReadInteger("Settings", "Neg", 0), -1);
    EXPECT_EQ(ini.ReadInteger("Settings", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("Settings", "Missing", 30), 30);
    EXPECT_TRUE(ini.ReadBool("Settings", "HotTrack", false));
    EXPECT_FALSE(ini.ReadBool("Settings", "ShowLines", true));
    EXPECT_TRUE(ini.ReadBool("Settings", "Missing", true));
    EXPECT_EQ(ini.ReadString("Settings", "FontName", "Courier New"), "Tahoma");
    EXPECT_EQ(ini.ReadInteger("Other", "LeftSide", 0), 9);
    // A missing file gives the defaults without an error.
    EXPECT_EQ(TIniFile("absent.ini").ReadString("Settings", "FontName", "Courier New"), "Courier New");
}

TEST(IniFile, WritesKeyByKeyInProfileFormat)
{
    TempWorkDir dir;
    {
        // Writing VisToolbar again changes its line in place rather than adding one, and a new
        // section goes at the end.
        TIniFile ini("n.ini");
        ini.WriteBool("Settings", "VisToolbar", true);
        ini.WriteInteger("Settings", "WinLeft", -5);
        ini.WriteString("Form", "Name", "Ann");
        ini.WriteBool("Settings", "VisToolbar", false);
    }
    EXPECT_EQ(dir.read("n.ini"), QByteArray("[Settings]\r\nVisToolbar=0\r\nWinLeft=-5\r\n[Form]\r\nName=Ann\r\n"));

    // Other sections and keys survive; a key written in other case replaces the old one.
    TIniFile ini("n.ini");
    // The key takes its new spelling, while the section header keeps "Form".
    ini.WriteString("FORM", "name", "Bo");
    EXPECT_EQ(dir.read("n.ini"), QByteArray("[Settings]\r\nVisToolbar=0\r\nWinLeft=-5\r\n[Form]\r\nname=Bo\r\n"));
}

TEST(IniFile, FailedWriteThrowsAndKeepsTheFile)
{
    TempWorkDir dir;
    dir.write("r.ini", "[Settings]\r\nWinTop=1\r\n");
    dir.makeReadOnly("r.ini");
    TIniFile ini("r.ini");
    // After the refused write, both the file and the value read back keep the old 1.
    EXPECT_THROW(ini.WriteInteger("Settings", "WinTop", 2), platform::EFileError);
    EXPECT_EQ(dir.read("r.ini"), QByteArray("[Settings]\r\nWinTop=1\r\n"));
    EXPECT_EQ(ini.ReadInteger("Settings", "WinTop", 0), 1);
}

TEST(IniFile, DeferredWritesReachTheDiskTogetherAtUpdate)
{
    TempWorkDir dir;
    dir.write("d.ini", "; kept\r\n[Settings]\r\nWinTop=1\r\n");
    // Reads already see 7 while the disk is unchanged, and the "; kept" comment line survives the
    // update.
    TIniFile ini("d.ini", TIniFile::Deferred);
    ini.WriteInteger("Settings", "WinTop", 7);
    ini.WriteBool("Settings", "VisToolbar", true);
    ini.WriteString("Form", "Name", "Ann");
    EXPECT_EQ(dir.read("d.ini"), QByteArray("; kept\r\n[Settings]\r\nWinTop=1\r\n"));
    EXPECT_EQ(ini.ReadInteger("Settings", "WinTop", 0), 7);
    ini.UpdateFile();
    EXPECT_EQ(dir.read("d.ini"),
              QByteArray("; kept\r\n[Settings]\r\nWinTop=7\r\nVisToolbar=1\r\n[Form]\r\nName=Ann\r\n"));

    // Without a write there is nothing to update: a missing file stays missing.
    TIniFile("none.ini", TIniFile::Deferred).UpdateFile();
    EXPECT_FALSE(dir.exists("none.ini"));

    dir.makeReadOnly("d.ini");
    // A deferred write to a read-only file fails only at UpdateFile, and the file keeps its
    // earlier bytes.
    TIniFile locked("d.ini", TIniFile::Deferred);
    locked.WriteInteger("Settings", "WinTop", 8);
    EXPECT_THROW(locked.UpdateFile(), platform::EFileError);
    EXPECT_EQ(dir.read("d.ini"),
              QByteArray("; kept\r\n[Settings]\r\nWinTop=7\r\nVisToolbar=1\r\n[Form]\r\nName=Ann\r\n"));
}
