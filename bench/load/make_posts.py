#!/usr/bin/env python3
"""Writes signed score posts, one request path a line, as the game sends them.

usage: make_posts.py CONFIG COUNT OUT
CONFIG is a t2-server config (its online.score_prefix and online.score_key sign the posts).
Each post comes from a device of its own, so every one is a new row of the table.
"""
import hashlib
import json
import random
import sys
import urllib.parse

config, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
online = json.load(open(config, encoding="utf-8"))["online"]
prefix, key = online["score_prefix"], online["score_key"]

# The game's escaping: a space is "+", every other byte outside the plain set is %xx.
SAFE = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~()*")


def escape(name: str) -> str:
    return "".join("+" if b == 0x20 else chr(b) if b in SAFE else "%%%02x" % b for b in name.encode())


rng = random.Random(7)
with open(out, "w", encoding="ascii") as f:
    for i in range(count):
        # A name that ends in a letter: the signature covers name and time as one text.
        name = "Load Driver %d x" % i
        score = "%.2f" % rng.uniform(4.0, 30.0)
        digest = hashlib.md5((prefix + name + score + key).encode()).hexdigest()
        f.write("/tamber2/addscore.php?name=%s&score=%s&hash=%s&guid=load-%d\n" % (escape(name), score, digest, i))
