"""The common names the object table keeps in DCOMON: names a user finds in a standard atlas
or list. The source gives many more (nicknames from observing guides and web pages); those
go to DDESCR instead, so the table still holds them without the chart printing them.

- Stars: the IAU Catalog of Star Names, read from iau-star-names.txt beside the builder.
- Deep-sky objects and asterisms: the tables below, by the designation the table carries
  in DNAME1 or DNAME2 ("M 31", "NGC 869", "Sh2 275").
"""

# The Messier objects' traditional names: those of the SEDS Messier list (the names that
# d3-celestial's messier.json carries), written out in full ("Whirlpool" is the Whirlpool
# Galaxy). M 24 and M 73 carry descriptions there ("Milky Way patch", "4 Star asterism");
# M 24 takes its usual name, M 73 none.
MESSIER_NAMES = {
    'M 1': 'Crab Nebula', 'M 6': 'Butterfly Cluster', 'M 7': "Ptolemy's Cluster",
    'M 8': 'Lagoon Nebula', 'M 11': 'Wild Duck Cluster', 'M 13': 'Great Hercules Cluster',
    'M 16': 'Eagle Nebula', 'M 17': 'Omega Nebula', 'M 20': 'Trifid Nebula',
    'M 24': 'Sagittarius Star Cloud', 'M 27': 'Dumbbell Nebula', 'M 31': 'Andromeda Galaxy',
    'M 33': 'Triangulum Galaxy', 'M 42': 'Orion Nebula', 'M 44': 'Praesepe',
    'M 45': 'Pleiades', 'M 51': 'Whirlpool Galaxy', 'M 57': 'Ring Nebula',
    'M 63': 'Sunflower Galaxy', 'M 64': 'Black Eye Galaxy', 'M 76': 'Little Dumbbell Nebula',
    'M 77': 'Cetus A', 'M 81': "Bode's Galaxy", 'M 82': 'Cigar Galaxy',
    'M 83': 'Southern Pinwheel Galaxy', 'M 87': 'Virgo A', 'M 94': "Cat's Eye Galaxy",
    'M 97': 'Owl Nebula', 'M 101': 'Pinwheel Galaxy', 'M 102': 'Spindle Galaxy',
    'M 104': 'Sombrero Galaxy',
}

# The Caldwell objects' names (P. Moore, Sky & Telescope, December 1995, as the list is
# usually printed), for the objects the table holds. The Double Cluster (C 14) is two
# records, named as its two halves; the Rosette Nebula (C 49) is the source's Sh2 275.
CALDWELL_NAMES = {
    'NGC 40': 'Bow-Tie Nebula', 'NGC 7023': 'Iris Nebula', 'IC 342': 'Hidden Galaxy',
    'NGC 6543': "Cat's Eye Nebula", 'NGC 7635': 'Bubble Nebula',
    'NGC 6946': 'Fireworks Galaxy', 'NGC 457': 'Owl Cluster', 'NGC 869': 'h Persei',
    'NGC 884': 'Chi Persei', 'NGC 6826': 'Blinking Planetary', 'IC 5146': 'Cocoon Nebula',
    'NGC 7000': 'North America Nebula', 'NGC 7662': 'Blue Snowball',
    'NGC 1275': 'Perseus A', 'NGC 6888': 'Crescent Nebula', 'IC 405': 'Flaming Star Nebula',
    'NGC 4631': 'Whale Galaxy', 'NGC 6992': 'East Veil Nebula', 'NGC 6960': 'West Veil Nebula',
    'NGC 2392': 'Eskimo Nebula', 'C 41': 'Hyades', 'NGC 2261': "Hubble's Variable Nebula",
    'Sh2 275': 'Rosette Nebula', 'NGC 3115': 'Spindle Galaxy', 'NGC 7009': 'Saturn Nebula',
    'NGC 6822': "Barnard's Galaxy", 'NGC 3242': 'Ghost of Jupiter',
    'NGC 4038': 'Antennae Galaxies', 'NGC 4039': 'Antennae Galaxies',
    'NGC 7293': 'Helix Nebula', 'NGC 253': 'Sculptor Galaxy', 'NGC 6302': 'Bug Nebula',
    'NGC 3132': 'Eight-Burst Nebula', 'NGC 5128': 'Centaurus A', 'NGC 5139': 'Omega Centauri',
    'IC 2391': 'Omicron Velorum Cluster', 'NGC 6087': 'S Normae Cluster',
    'NGC 3532': 'Wishing Well Cluster', 'NGC 3372': 'Eta Carinae Nebula',
    'NGC 4755': 'Jewel Box', 'C 99': 'Coalsack Nebula', 'IC 2944': 'Lambda Centauri Nebula',
    'IC 2602': 'Southern Pleiades', 'NGC 2070': 'Tarantula Nebula', 'NGC 104': '47 Tucanae',
}

# The brightest objects on neither list (naked-eye objects and the large bright nebulae
# of the NGC and IC) under their long-established names, and the few objects of that kind
# that the source holds under another catalogue's designation.
BRIGHT_NAMES = {
    'NGC 292': 'Small Magellanic Cloud', 'PGC 17223': 'Large Magellanic Cloud',
    'NGC 1499': 'California Nebula', 'IC 1805': 'Heart Nebula', 'IC 1848': 'Soul Nebula',
    'NGC 2024': 'Flame Nebula', 'B 33': 'Horsehead Nebula', 'Sh2 276': "Barnard's Loop",
    'NGC 2264': 'Christmas Tree Cluster', 'IC 5070': 'Pelican Nebula',
    'Cr 256': 'Coma Star Cluster', 'Cr 399': 'Coathanger',
}

DEEP_SKY_NAMES = {**MESSIER_NAMES, **CALDWELL_NAMES, **BRIGHT_NAMES}

# Asterisms under the names star guides and atlases give them (as the source spells
# them); the source's other asterisms, some of them old constellations, keep their names
# in DNAME1 and DDESCR.
ASTERISM_NAMES = {
    'Big Dipper', 'Little Dipper', 'Summer Triangle', 'Winter Triangle', 'Winter Hexagon',
    'Pegasus Square', 'Great Diamond', 'Circlet of Pisces', 'Water Jar', 'Teapot',
    'Teaspoon', 'Keystone', 'The Sickle', 'Northern Cross', 'Southern Cross', 'False Cross',
    'Diamond Cross', "Job's Coffin", 'The Kids', 'Belt', 'Sword', 'Guardians of the Pole',
    'Head of Hydra', 'Kite', 'Fishhook',
}


def load_star_names(path):
    """{Hipparcos number: name} of the IAU list file (lines "HIP  name", '#' comments)."""
    names = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            if not line.strip() or line.startswith('#'):
                continue
            hip, name = line.split(None, 1)
            names[int(hip)] = name.strip()
    return names
