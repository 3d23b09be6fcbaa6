PHOTOS = []
