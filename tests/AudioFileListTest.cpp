/*
 * Checks how a mixed list of file and folder paths is turned into audio files, and how path texts
 * become file objects. The walking tests build a small tree in a temporary folder, list it, and
 * compare the whole result in order, so a missing, extra or misplaced entry fails.
 */
#include "TempFolder.h"
#include "processor/AudioFileList.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
    // Keeps order and duplicates. A path outside root stays absolute, so "/nowhere/q.wav" comes
    // back unchanged while root's "b.wav" loses its temporary prefix.
    juce::StringArray relativeTo (const juce::File& root, const juce::StringArray& paths)
    {
        juce::StringArray out;

        for (const auto& p : paths)
            out.add (juce::File (p).isAChildOf (root) ? juce::File (p).getRelativePathFrom (root) : p);

        return out;
    }
}

TEST (AudioFileList, FoldersAreWalkedSortedAndFiltered)
{
    morvin_test::TempFolder tmp { "list-walk" };
    const auto root = tmp.dir.getChildFile ("Kit");

    for (const char* f : { "Kit/b.wav", "Kit/A.WAV", "Kit/sub/c.flac", "Kit/.hidden.wav", "Kit/.hdir/d.ogg",
                           "Kit/notes.txt", "Kit/Sub2/E.Mp3", "Kit/x.w64", "Kit/y.bwf", "Kit/z.aif",
                           "Kit/zz.AIFF", "Kit/song.mid", "Kit/sub/readme" })
        tmp.make (f);

    // Neither "/nowhere" path is created here, so for these the ending alone must decide: q.wav
    // stays, readme.txt goes.
    const juce::StringArray given { "/nowhere/q.wav", root.getFullPathName(), root.getChildFile ("A.WAV").getFullPathName(),
                                    "/nowhere/readme.txt", "", root.getChildFile ("notes.txt").getFullPathName() };

    const auto got = relativeTo (root, smp::listAudioFiles (given, 4000));
    // Order ignores case: "A.WAV" precedes "b.wav", and "sub" precedes "Sub2". A.WAV comes twice,
    // once from the folder and once given by itself, so repeats must stay.
    const juce::StringArray want { "/nowhere/q.wav", ".hdir/d.ogg", ".hidden.wav", "A.WAV", "b.wav", "sub/c.flac",
                                   "Sub2/E.Mp3", "x.w64", "y.bwf", "z.aif", "zz.AIFF", "A.WAV" };
    EXPECT_EQ (got, want);

    // The limit cuts wherever it falls, also inside a folder.
    EXPECT_EQ (relativeTo (root, smp::listAudioFiles (given, 3)),
               (juce::StringArray { "/nowhere/q.wav", ".hdir/d.ogg", ".hidden.wav" }));
}

TEST (AudioFileList, SymbolicLinkCyclesEnd)
{
    morvin_test::TempFolder tmp { "list-links" };
    const auto root = tmp.dir.getChildFile ("Loops");
    tmp.make ("Loops/one.wav");
    tmp.make ("Loops/deep/two.wav");
    tmp.make ("Elsewhere/three.wav");

    // A link back to the top, one to its own folder and one to a folder outside.
    ASSERT_EQ (symlink (root.getFullPathName().toRawUTF8(), root.getChildFile ("deep/up").getFullPathName().toRawUTF8()), 0);
    // A relative target resolves from the link's own folder, so "." means Loops itself.
    ASSERT_EQ (symlink (".", root.getChildFile ("self").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (tmp.dir.getChildFile ("Elsewhere").getFullPathName().toRawUTF8(),
                        root.getChildFile ("out").getFullPathName().toRawUTF8()), 0);

    const auto got = relativeTo (root, smp::listAudioFiles ({ root.getFullPathName() }, 4000));
    // Each file appears once despite the two cycles, and three.wav is listed under the link's
    // path, not under Elsewhere.
    EXPECT_EQ (got, (juce::StringArray { "deep/two.wav", "one.wav", "out/three.wav" }));
}

TEST (AudioFileList, PathTextsBecomeFiles)
{
    EXPECT_EQ (smp::fileForPath (""), juce::File());
    EXPECT_EQ (smp::fileForPath ("/a/b.wav"), juce::File ("/a/b.wav"));
    EXPECT_EQ (smp::fileForPath ("~/b.wav"), juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("b.wav"));
    // A bare name is taken from the working directory, whereas the empty text above gives an empty
    // File.
    EXPECT_EQ (smp::fileForPath ("b.wav"), juce::File::getCurrentWorkingDirectory().getChildFile ("b.wav"));
}
