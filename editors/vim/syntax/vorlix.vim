" x
