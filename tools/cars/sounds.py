"""What each car sounds like: the engine note's voice from the engine's make-up (its
cylinders, its size, carburettor or injection), the stock exhaust, the exhaust parts'
sounds, and the car's list of engine harmonics.

make_cars.py calls extend(car, obj, g) after the other modules. The engine note itself
is synthesised by the game (sound/EngineSynth); the harmonics are looped tones of the
game's built-in clips ("Sounds/Engine/tone<Hz>"), pitched to stay on the firing
frequency's multiples so that they colour the note rather than fight it.
"""
from tree import component, find, num

# The harmonics' clip and its fundamental.
TONE_HZ = 100
TONE_CLIP = "Sounds/Engine/tone%d" % TONE_HZ

# The exhaust parts, quieter to louder: more of the firing's edge, more boom, and
# pops on the overrun from the sports ones.
MUFFLER_NOTES = {
    "muffler1": {"loudness": 1.15, "rasp": 0.3, "boom": 0.6, "crackle": 0},
    "muffler2": {"loudness": 1.3, "rasp": 0.5, "boom": 0.7, "crackle": 0.3},
    "muffler3": {"loudness": 1.5, "rasp": 0.8, "boom": 0.85, "crackle": 0.6},
}

# Harmonics: (name, play condition, band as fractions of the rev limit, volume, multiple
# of the firing frequency).
HARMONICS = [
    ("rumble", "ehpsEnyway", 0.0, 0.6, 0.10, 1),
    ("induction", "ehpsAccelPressed", 0.35, 1.1, 0.12, 2),
    ("overrun", "ehpsAccelReleased", 0.3, 1.05, 0.08, 1),
    ("limiter", "ehpsLimiter", 0.85, 1.2, 0.25, 3),
]


def voice(car):
    eng = car["engine"]
    litres, cylinders = eng["litres"], eng["cylinders"]
    # A bigger engine has longer, wider pipes: a lower resonance.
    pipe_hz = 140 * (1.5 / litres) ** 0.35
    # A V8 burbles, a twin shakes, a carburettor engine runs less evenly than injection.
    uneven = {8: 0.35, 2: 0.25}.get(cylinders, 0.15 if eng["fuel"] == "carburettor" else 0.08)
    stock = {"loudness": 1, "rasp": 0.05 if eng["catalyst"] else 0.15, "boom": 0.4 if eng["catalyst"] else 0.5,
             "crackle": 0}
    return cylinders, num(pipe_hz, 1), uneven, stock


def harmonics(car):
    cylinders = car["engine"]["cylinders"]
    limit = car["curve"][-1][0] - 50  # the rev limit the car starts with
    out = []
    for name, condition, lo, hi, volume, multiple in HARMONICS:
        # Heard at TONE_HZ * pitch * rpm / limit; wanted at multiple * cylinders * rpm / 120.
        pitch = multiple * cylinders * limit / (120 * TONE_HZ)
        out.append({"sound": TONE_CLIP, "minRPM": num(lo * limit), "maxRPM": num(hi * limit), "pitch": num(pitch, 3),
                    "volume": volume, "playCondition": condition})
    return out


def extend(car, obj, g):
    cylinders, pipe_hz, uneven, stock = voice(car)
    obj["components"].append({"type": "EngineSound", "cylinders": cylinders, "pipeHz": pipe_hz,
                              "unevenness": uneven, "stockExhaust": stock, "harmonics": harmonics(car)})
    for key, note in MUFFLER_NOTES.items():
        part = find(obj, "Upgradable/" + key)
        if part is None:
            continue
        muffler = component(part, "UpgradeMuffler")
        muffler["sound"] = "Upgradable/" + key
        part["components"].append(dict({"type": "ExhaustNote"}, **note))
