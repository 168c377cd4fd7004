#!/usr/bin/python3
"""Places a stereo sound file at the start of a session's only track: its two channels as
sources, one region of the whole file in the track's playlist. Ardour's Lua has no import
without its editor, so this writes what an import would into the saved session file; the
file must already be in the session's audiofiles folder.

    place_file.py SESSION.ardour FILE_NAME LENGTH_SAMPLES
"""
import sys
import xml.etree.ElementTree as ElementTree

FIRST_ID = 900000000  # far above the ids the session has handed out


def main():
    session_file, file_name, length = sys.argv[1], sys.argv[2], int(sys.argv[3])
    tree = ElementTree.parse(session_file)
    session = tree.getroot()
    sources = session.find("Sources")
    playlist = session.find("Playlists/Playlist")
    if sources is None or playlist is None:
        sys.exit("place_file.py: the session has no sources or no playlist")

    source_ids = [str(FIRST_ID + channel) for channel in range(2)]
    for channel, source_id in enumerate(source_ids):
        ElementTree.SubElement(sources, "Source", {
            "name": file_name, "type": "audio", "flags": "", "id": source_id, "captured-for": "",
            "take-id": "", "channel": str(channel), "origin": "", "gain": "1", "natural-position": "a0"})

    # Positions in samples, the form Ardour reads from older sessions; no fades, so the
    # track plays the file's samples as they are.
    region = {
        "name": file_name.rsplit(".", 1)[0], "position": "0", "length": str(length), "start": "0",
        "sync-position": "0", "ancestral-start": "0", "ancestral-length": "0", "stretch": "1", "shift": "1",
        "muted": "0", "opaque": "1", "locked": "0", "automatic": "0", "whole-file": "0", "import": "0",
        "external": "0", "sync-marked": "0", "left-of-split": "0", "right-of-split": "0", "hidden": "0",
        "position-locked": "0", "valid-transients": "0", "layering-index": "0", "type": "audio",
        "id": str(FIRST_ID + 2), "scale-amplitude": "1", "envelope-active": "0", "default-fade-in": "0",
        "default-fade-out": "0", "fade-in-active": "0", "fade-out-active": "0", "channels": "2"}
    for channel, source_id in enumerate(source_ids):
        region["source-%d" % channel] = source_id
        region["master-source-%d" % channel] = source_id
    ElementTree.SubElement(playlist, "Region", region)

    session.set("id-counter", str(FIRST_ID + 100))
    tree.write(session_file, encoding="UTF-8", xml_declaration=True)


if __name__ == "__main__":
    main()
