# Which tuning parts each car carries and the car-specific numbers behind them.
# The parts' effects themselves are built in make_cars.py from the car's own data,
# so a camshaft or a turbo means the same thing on every car it fits.
#
# Keys are the catalogue's part keys (catalogue/UpgradeTable.cpp).

PARTS = {
    "Niva": ["injector", "cone_air_filter", "camshaft1", "camshaft2", "pauk2", "downpipe", "muffler1", "muffler2",
             "reflash", "nozzles3", "block18", "turbo1", "lpack", "shifter", "shortgear", "suspension1",
             "suspension2", "lightbody", "wheel2", "wheel4", "snorkel", "kenguru1", "bagajnik"],
    "Oka": ["carb1", "carb2", "injector", "cone_air_filter", "camshaft2", "camshaft3", "muffler1", "muffler2",
            "race_ecu", "turbo1", "lpack", "shifter", "shortgear", "suspension1", "suspension2", "suspension3",
            "lightbody", "wheel2"],
    "Patriot": ["injector", "cone_air_filter", "camshaft1", "camshaft2", "pauk2", "downpipe", "muffler1",
                "muffler2", "reflash", "race_ecu", "nozzles8", "turbo1", "turbo2", "intercooler", "flywheel",
                "shifter", "shortgear", "suspension1", "lightbody", "wheel2", "wheel4", "snorkel", "kenguru1",
                "bagajnik2"],
    "Priora": ["injector", "cone_air_filter", "receiver18", "dudki", "camshaft2", "camshaft3", "downpipe",
               "muffler1", "muffler2", "race_ecu", "nozzles3", "block182", "turbo1", "turbo2", "intercooler",
               "lpack", "shifter", "shortgear", "suspension1", "suspension2", "suspension3", "lightbody", "wheel2",
               "wheel4", "spoiler"],
    "Samara2": ["injector", "cone_air_filter", "receiver", "camshaft2", "camshaft3", "pauk", "downpipe",
                "muffler1", "muffler2", "race_ecu", "nozzles3", "block182", "turbo1", "turbo2", "intercooler",
                "lpack", "shifter", "shortgear", "suspension1", "suspension2", "suspension3", "lightbody", "wheel2",
                "wheel4", "spoiler"],
    "Vaz2101": ["carb1", "carb2", "carb3", "injector", "cone_air_filter", "camshaft2", "camshaft3", "pauk",
                "muffler1", "muffler2", "race_ecu", "turbo1", "lpack", "shifter", "shortgear", "suspension1",
                "suspension2", "suspension3", "lightbody", "wheel2", "wheel4", "bagajnik"],
    "Gelik": ["injector", "cone_air_filter", "camshaft2", "downpipe", "muffler1", "muffler2", "muffler3",
              "reflash", "race_ecu", "nozzles8", "turbo3", "turbo4", "intercooler", "flywheel", "shortgear",
              "suspension1", "suspension2", "lightbody", "wheel2", "wheel4", "snorkel", "kenguru1", "bagajnik"],
    "Vaz2106": ["carb1", "carb2", "carb3", "injector", "cone_air_filter", "camshaft2", "camshaft3", "pauk",
                "muffler1", "muffler2", "race_ecu", "nozzles3", "turbo1", "turbo2", "intercooler", "lpack",
                "shifter", "shortgear", "suspension1", "suspension2", "suspension3", "lightbody", "wheel2",
                "wheel4", "bagajnik"],
    "Vaz2107": ["carb2", "carb3", "injector", "cone_air_filter", "camshaft2", "camshaft3", "pauk", "muffler1",
                "muffler2", "muffler3", "race_ecu", "nozzles3", "turbo1", "turbo2", "intercooler", "lpack",
                "shifter", "shortgear", "suspension1", "suspension2", "suspension3", "lightbody", "wheel2",
                "wheel4", "spoiler"],
    "Volga": ["injector", "cone_air_filter", "cold_air_intake", "camshaft2", "camshaft3", "pauk", "downpipe",
              "muffler1", "muffler2", "muffler3", "reflash", "race_ecu", "nozzles3", "turbo1", "turbo2",
              "intercooler", "flywheel", "shifter", "shortgear", "suspension1", "suspension2", "suspension3",
              "lightbody", "wheel2", "wheel4"],
}

# Car-specific tuning figures.
#   short_final: the shorter final drive the "shortgear" part fits (a real pair
#                sold for the car, or the transfer high range times it on the Niva)
#   block:       (part key, litres) of the bigger engine
#   turbo_bar:   maximum boost of each turbo the car takes
#   weight_kg:   what the weight reduction strips out
#   spoiler_cx:  drag factor of the spoiler (a saloon's boot lip adds a little, a
#                hatch's roof spoiler tidies the wake)
TUNING = {
    "Niva": {"short_final": 5.16, "block": ("block18", 1.774), "turbo_bar": {"turbo1": 0.5}, "weight_kg": 70},
    "Oka": {"short_final": 5.1, "turbo_bar": {"turbo1": 0.4}, "weight_kg": 50},
    "Patriot": {"short_final": 4.625, "turbo_bar": {"turbo1": 0.4, "turbo2": 0.7}, "weight_kg": 70},
    "Priora": {"short_final": 4.3, "block": ("block182", 1.774), "turbo_bar": {"turbo1": 0.5, "turbo2": 0.9},
               "weight_kg": 70, "spoiler_cx": 1.02},
    "Samara2": {"short_final": 4.3, "block": ("block182", 1.774), "turbo_bar": {"turbo1": 0.5, "turbo2": 0.9},
                "weight_kg": 70, "spoiler_cx": 0.98},
    "Vaz2101": {"short_final": 4.44, "turbo_bar": {"turbo1": 0.45}, "weight_kg": 70},
    "Gelik": {"short_final": 4.88, "turbo_bar": {"turbo3": 0.5, "turbo4": 0.8}, "weight_kg": 90},
    "Vaz2106": {"short_final": 4.3, "turbo_bar": {"turbo1": 0.5, "turbo2": 0.8}, "weight_kg": 70},
    "Vaz2107": {"short_final": 4.3, "turbo_bar": {"turbo1": 0.5, "turbo2": 0.8}, "weight_kg": 70,
                "spoiler_cx": 1.02},
    "Volga": {"short_final": 4.1, "turbo_bar": {"turbo1": 0.5, "turbo2": 0.8}, "weight_kg": 70},
}
