format = hvs
