"""Pieces of the sky-data builder: coordinate texts, precession, constellation
boundaries, the dBASE IV writer, the object records and the constellation index file."""
