FILE_NAME = "teempo_150.mp3"
