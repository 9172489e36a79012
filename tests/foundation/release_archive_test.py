"""The release archive that scripts/package makes of this tree: it holds the very
velmora.exe that the tree's tests ran, a GUI executable of the tree's machine
with its icon, version block and manifest, the user guide, the licences and LAME's source
with our patches.

usage: release_archive_test.py <repository> <tree folder> <version> [unittest arguments]
"""
import os
import re
import struct
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile
from pathlib import Path

REPOSITORY, TREE = (Path(a).resolve() for a in sys.argv[1:3])
VERSION = sys.argv[3]
LAME_SOURCE = Path(os.environ.get("VELMORA_LAME_SOURCE", REPOSITORY / "build" / "lame-src" / "tree"))
MACHINES = {"win32": (0x14C, 0x10B), "win64": (0x8664, 0x20B)}  # COFF machine, optional-header magic
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


def unix_text(data):
    """A text file of the archive as the repository holds it. Notepad wants the
    byte-order mark and CR LF."""
    if not data.startswith(b"\xef\xbb\xbf") or b"\n" in data.replace(b"\r\n", b""):
        raise AssertionError("no UTF-8 text with CR LF for Notepad: %r" % data[:40])
    return data[3:].replace(b"\r\n", b"\n")


class portable_executable:
    """The headers and resources of a PE file, as far as the checks need them."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise AssertionError("no PE signature")
        self.machine, section_count = struct.unpack_from("<HH", data, pe + 4)
        optional_size = struct.unpack_from("<H", data, pe + 20)[0]
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        directories = optional + (96 if self.magic == 0x10B else 112)
        self.resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
        table = optional + optional_size
        self.sections = [struct.unpack_from("<8xIIII", data, table + 40 * i) for i in range(section_count)]

    def offset(self, rva):
        for virtual_size, address, raw_size, raw_offset in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return rva - address + raw_offset
        raise AssertionError("RVA %#x lies in no section" % rva)

    def _entries(self, directory):
        base = self.offset(self.resource_rva)
        named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
            if name & 0x80000000:
                length = struct.unpack_from("<H", self.data, base + (name & 0x7FFFFFFF))[0]
                start = base + (name & 0x7FFFFFFF) + 2
                name = self.data[start:start + 2 * length].decode("utf-16-le")
            yield name, target

    def resources(self, kind):
        """{name: bytes of its first language} of one resource type."""
        found = {}
        for type_id, names in self._entries(0):
            if type_id != kind:
                continue
            for name, languages in self._entries(names & 0x7FFFFFFF):
                _, entry = next(self._entries(languages & 0x7FFFFFFF))
                rva, size = struct.unpack_from("<II", self.data, self.offset(self.resource_rva) + entry)
                found[name] = self.data[self.offset(rva):self.offset(rva) + size]
        return found


class release_archive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        dist = TREE / "tests" / "release"
        environment = dict(os.environ, VELMORA_BUILD=str(TREE.parent))
        subprocess.run([str(REPOSITORY / "scripts" / "package"), TREE.name, "--no-build", "--dist", str(dist)],
                       check=True, env=environment, stdout=subprocess.DEVNULL)
        cls.folder = "velmora-%s-%s/" % (VERSION, TREE.name)
        with zipfile.ZipFile(dist / ("velmora-%s-%s.zip" % (VERSION, TREE.name))) as archive:
            cls.files = {info.filename: archive.read(info) for info in archive.infolist()}

    def member(self, name):
        self.assertIn(self.folder + name, self.files)
        return self.files[self.folder + name]

    def test_holds_the_tested_program_the_guide_the_licences_and_lames_source(self):
        licences = sorted(p.name for p in (REPOSITORY / "LICENSES").glob("*.txt"))
        lame_package = sorted(p.name for p in LAME_SOURCE.parent.glob("lame_*"))
        our_patches = sorted(p.name for p in (REPOSITORY / "patches" / "lame").glob("*.patch"))
        expected = (["velmora.exe", "README.txt"] + ["LICENSES/" + n for n in licences]
                    + ["LAME-source/" + n for n in lame_package]
                    + ["LAME-source/velmora-patches/" + n for n in our_patches])
        self.assertEqual(sorted(self.files), sorted(self.folder + n for n in expected))
        self.assertEqual(self.member("velmora.exe"), (TREE / "velmora.exe").read_bytes())
        for name in licences:
            with self.subTest(name):
                self.assertEqual(unix_text(self.member("LICENSES/" + name)),
                                 (REPOSITORY / "LICENSES" / name).read_bytes())
        for name in lame_package:
            with self.subTest(name):
                self.assertEqual(self.member("LAME-source/" + name), (LAME_SOURCE.parent / name).read_bytes())
        for name in our_patches:
            with self.subTest(name):
                self.assertEqual(self.member("LAME-source/velmora-patches/" + name),
                                 (REPOSITORY / "patches" / "lame" / name).read_bytes())

    def test_the_guide_is_chinese_and_english_text_for_notepad(self):
        guide = unix_text(self.member("README.txt"))
        self.assertEqual(guide, (REPOSITORY / "docs" / "user-guide.txt").read_bytes())
        for heading in ("Velmora %s 使用说明" % VERSION, "Velmora %s user guide" % VERSION):
            self.assertIn(heading, guide.decode("utf-8"))

    def test_velmora_exe_is_a_gui_program_of_the_trees_machine(self):
        program = portable_executable(self.member("velmora.exe"))
        self.assertEqual((program.machine, program.magic), MACHINES[TREE.name])
        self.assertEqual(program.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI)

    def test_velmora_exe_carries_its_icon_and_version_block(self):
        program = portable_executable(self.member("velmora.exe"))
        group = program.resources(RT_GROUP_ICON)["DEFAULT_ICON"]
        _, kind, count = struct.unpack_from("<HHH", group)
        self.assertEqual(kind, 1)
        images = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count)]
        # The small and the big icon at 100, 125, 150 and 200 %; 32 x 32 is the 96-DPI one.
        self.assertEqual(sorted((width, height) for width, height, *_ in images),
                         [(n, n) for n in (16, 20, 24, 32, 40, 48, 64)])
        for width, _, _, _, _, bits, size, icon_id in images:
            with self.subTest(width):
                self.assertEqual(bits, 8)
                self.assertEqual(len(program.resources(RT_ICON)[icon_id]), size)

        version_block = program.resources(RT_VERSION)[1]
        fixed = version_block.index(struct.pack("<I", 0xFEEF04BD))
        file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", version_block, fixed + 8)
        parts = tuple(int(p) for p in VERSION.split("."))
        for ms, ls in ((file_ms, file_ls), (product_ms, product_ls)):
            self.assertEqual((ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF), parts)
        strings = version_block.decode("utf-16-le", errors="replace")
        for key in ("FileVersion", "ProductVersion"):
            self.assertRegex(strings, "%s\0+%s\0" % (key, re.escape(VERSION)))

    def test_velmora_exe_carries_its_manifest(self):
        manifest = ElementTree.fromstring(portable_executable(self.member("velmora.exe")).resources(RT_MANIFEST)[1])
        settings_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
        settings_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"

        def setting(name):
            found = [element.text.strip() for element in manifest.iter(name)]
            self.assertEqual(len(found), 1, name)
            return found[0]

        # Per-monitor v2 where there is one, per-monitor before it (Windows 8.1 and
        # early 10), system-aware on 7 and 8.
        self.assertEqual([v.strip() for v in setting(settings_2016 + "dpiAwareness").split(",")],
                         ["PerMonitorV2", "PerMonitor"])
        self.assertEqual(setting(settings_2005 + "dpiAware"), "true/pm")
        self.assertEqual(setting(settings_2016 + "longPathAware"), "true")
        identity = manifest.find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")
        self.assertEqual((identity.get("name"), identity.get("version")), ("Velmora", VERSION))
        systems = {element.get("Id").lower()
                   for element in manifest.iter("{urn:schemas-microsoft-com:compatibility.v1}supportedOS")}
        self.assertEqual(systems, {
            "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
            "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
            "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
            "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
        })
        # The classic controls: the skin gives them their look (version 6 would change it).
        self.assertNotIn(b"Microsoft.Windows.Common-Controls",
                         portable_executable(self.member("velmora.exe")).resources(RT_MANIFEST)[1])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])
