echo new
