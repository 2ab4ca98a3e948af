#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora into OUT/<target>/, made from the shipped files:
the scene and template files, the development service's settings reply, and store files
and listing replies in the shapes the game writes them."""
import hashlib
import json
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]


def write(out, target, name, data):
    folder = out / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode())


def scenes(out):
    assets = ROOT / "assets"
    for f in sorted(assets.glob("scenes/*.json")) + sorted(assets.glob("resources/**/*.json")):
        write(out, "fuzz_scene_loader", f.relative_to(assets).as_posix().replace("/", "_"), f.read_bytes())
    # The fuzzer's own component, with a field of every kind, references included.
    probe = {"objects": [{"name": "A", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [1, 1, 1],
                          "tag": "T", "layer": 3, "active": True,
                          "components": [{"type": "Probe", "enabled": False, "flag": True, "count": 3,
                                          "ratio": 0.5, "precise": 1e-9, "label": "x", "offset": [0, 1, 0],
                                          "gear": "First", "curve": [0, 1, 2], "points": [[0, 1], [2, 3]],
                                          "spring": {"rate": 2, "name": "s"}, "springs": [{"rate": 1}],
                                          "target": "A/B", "probe": "A", "targets": ["A", "A/B"]}],
                          "children": [{"name": "B", "template": "Wheels/classic13"}]}]}
    write(out, "fuzz_scene_loader", "probe_scene.json", json.dumps(probe))
    write(out, "fuzz_scene_loader", "probe_template.json",
          json.dumps({"object": {"name": "R", "components": [{"type": "Probe", "target": ""}],
                                 "children": [{"name": "C"}]}}))


def plain_store(out):
    docs = [
        {"version": 1, "values": {"Lang": {"s": "EN"}, "Way": {"i": 1}, "LevelCompleted": {"i": 0}}},
        {"version": 1, "values": {"x": {"f": 0.5}, "inf": {"f": "0x7f800000"}, "raw": {"sx": "ff00"},
                                  "b": {"b": True}, "Ключ": {"s": "Полный сток"}}},
        {"version": 1, "values": {"Cash": {"q": 5}, "Way": {"i": 4}}},
    ]
    for i, doc in enumerate(docs):
        write(out, "fuzz_plain_store", f"prefs{i}.json", json.dumps(doc, ensure_ascii=False, indent=1))


def binary_values(entries):
    data = struct.pack("<I", len(entries))
    for key, kind, value in sorted(entries, key=lambda e: e[0].encode()):
        k = key.encode()
        data += struct.pack("<BI", kind, len(k)) + k
        if kind == 1:
            data += struct.pack("<i", value)
        elif kind == 2:
            data += struct.pack("<f", value)
        elif kind == 3:
            v = value.encode()
            data += struct.pack("<I", len(v)) + v
        else:
            data += struct.pack("<B", value)
    return data


def encrypted_store(out):
    write(out, "fuzz_encrypted_store", "empty", binary_values([]))
    write(out, "fuzz_encrypted_store", "progress", binary_values([
        ("car", 1, 8), ("PlayerCar", 3, "Vaz2107"), ("DayTime", 2, 0.4), ("b_result_100mkh", 4, 1),
        ("Vaz2107_turbo1", 1, 1), ("Vaz2107_turbo1haspart", 4, 1), ("result_100kmh", 2, 9.75)]))
    # The sealed envelope's header, as a file of the store starts.
    write(out, "fuzz_encrypted_store", "envelope", b"T2ES\x01" + bytes(12) + bytes(16) + bytes(16))


def settings_reply(out):
    dev = json.loads((ROOT / "server/config/dev.json").read_text())["server"]["settings_reply"]
    body = ",".join(str(dev[k]) for k in ("ARate", "AVRate", "AVRuCaption", "AVEnCaption", "AVLink"))
    write(out, "fuzz_settings_reply", "dev", body)
    write(out, "fuzz_settings_reply", "dev_crlf", body + "\r\n")
    write(out, "fuzz_settings_reply", "example", "50,0,Реклама,Ads,https://example.org")


def listing_reply(out):
    write(out, "fuzz_listing_reply", "two", "ann|||bob|||7.1|||8.4|||")
    write(out, "fuzz_listing_reply", "escaped", "a%7cb|||100%25|||7.25|||12.5|||")
    write(out, "fuzz_listing_reply", "odd", "ann|||7.1|||extra|||")


def server_request(out):
    online = json.loads((ROOT / "server/config/dev.json").read_text())["online"]
    signed = lambda name, score: hashlib.md5(  # noqa: E731
        (online["score_prefix"] + name + score + online["score_key"]).encode()).hexdigest()
    write(out, "fuzz_server_request", "health", "/health")
    write(out, "fuzz_server_request", "settings", "/tamber2/t2settings")
    write(out, "fuzz_server_request", "listing", "/tamber2/display.php?&from=0&guid=PCdevice0123")
    write(out, "fuzz_server_request", "listing_page", "/tamber2/display.php?&from=3&guid=g")
    # Posts signed as the game signs them, so mutations start past the signature check.
    for i, (name, shown, score) in enumerate([("John Smith", "John+Smith", "7.25"), ("Anna", "Anna", "12.5"),
                                               ("a|b c", "a%7cb+c", "0009.850")]):
        write(out, "fuzz_server_request", f"post{i}",
              f"/tamber2/addscore.php?name={shown}&score={score}&hash={signed(name, score)}&guid=dev{i}")


def main():
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build-fuzz/seeds")
    for make in (scenes, plain_store, encrypted_store, settings_reply, listing_reply, server_request):
        make(out)


if __name__ == "__main__":
    main()
