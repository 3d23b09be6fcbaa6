"""The pictures of the show, with their file names and formats."""

import photos_abstract
import photos_cutout
import photos_land

PHOTOS = [
    ("sunset.jpg", "jpeg:90", photos_land.sunset),
    ("waves.jpg", "jpeg:90", photos_land.waves),
    ("skyline.jpg", "jpeg:90", photos_land.skyline),
    ("aurora.jpg", "jpeg:90", photos_land.aurora),
    ("bokeh.jpg", "jpeg:90", photos_abstract.bokeh),
    ("mosaic.jpg", "jpeg:92", photos_abstract.mosaic),
    ("plasma.bmp", "bmp8", photos_abstract.plasma),
    ("ribbons.bmp", "bmp24", photos_abstract.ribbons),
    ("flower.jpg", "jpeg:90", photos_cutout.flower),
    ("star.png", "png", photos_cutout.star),
    ("planet.png", "png", photos_cutout.planet),
]
