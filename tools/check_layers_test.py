#!/usr/bin/env python3
"""The folder check's rules on a table of includes: what each kind of folder may and may not
include. Exit 0 when every case is judged as expected."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402


class FolderRules(unittest.TestCase):
    CASES = [
        # (file, include, allowed)
        ("editor/traces/TraceLine.cpp", "plugin/TidewellAudioProcessor.h", True),
        ("engine/GainComputer.cpp", "plugin/ParameterIDs.h", False),
        ("foundation/JsonText.h", "engine/ParameterTable.h", True),
        ("finishing/LoudnessMeter.cpp", "foundation/RenderFailure.h", True),
        ("finishing/LoudnessMeter.cpp", "hosting/HostedPlugin.h", False),
        ("hosting/HostedParameters.cpp", "plugin/StateBlob.h", True),
        ("hosting/HostedPlugin.cpp", "tidewell-render/CommandLine.h", False),
        ("tidewell-render/commands/RenderCommand.cpp", "finishing/TruePeakLimiter.h", True),
        ("tidewell-render/commands/RenderCommand.cpp", "editor/EditorLayout.h", False),
        ("tidewell-render/Main.cpp", "CommandLine.h", False),  # names no folder
        ("plugin/TidewellAudioProcessor.cpp", "BinaryData.h", True),  # generated
        ("engine/GainComputer.cpp", "tests/support/Decibels.h", False),
        ("tests/lv2/Lv2EditorTests.cpp", "tests/lv2/EmbeddedWindows.h", True),
        ("tests/lv2/Lv2EditorTests.cpp", "tests/support/HostSession.h", True),
        ("tests/lv2/Lv2EditorTests.cpp", "tests/host/HostSession.h", False),
        ("tests/render/ToolFolderTest.h", "ToolProcess.h", True),
        ("tests/render/ToolFolderTest.h", "../support/FreshTemporaryFolder.h", False),
        ("tests/support/ProcessorTestSupport.h", "support/SteadyTransport.h", True),
        ("tools/editor_snapshot/EditorSnapshot.cpp", "support/SyntheticDisplayFeed.h", True),
        ("tools/editor_snapshot/EditorSnapshot.cpp", "tests/support/SyntheticDisplayFeed.h", False),
        ("tools/host_presets/HostPresetWriter.cpp", "hosting/HostedPlugin.h", True),
        ("bench/ProcessBlockBench.cpp", "tests/support/ProcessorTestSupport.h", False),
        ("support/SteadyTransport.h", "tests/support/ReferenceLatency.h", False),
        ("support/SteadyTransport.h", "plugin/ParameterIDs.h", True),
    ]

    def test_each_include_is_judged_by_its_folders_rules(self):
        for path, included, allowed in self.CASES:
            with self.subTest(path=path, included=included):
                problem = check_layers.may_include(check_layers.owner_of(path), included)
                self.assertEqual(problem is None, allowed, problem)

    def test_every_shipped_folder_exists_and_only_names_shipped_folders(self):
        for folder, below in check_layers.FOLDERS.items():
            self.assertTrue(os.path.isdir(os.path.join(check_layers.REPOSITORY, folder)), folder)
            for other in below:
                self.assertIn(other, check_layers.FOLDERS, folder + " -> " + other)


if __name__ == "__main__":
    unittest.main()
