# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(fotarel_ui PRIVATE
  Text.cpp
  Controls.cpp
  SpinEdit.cpp
  FileListBox.cpp
  Thumbnails.cpp
  ProblemsWindow.cpp
  Form1Card.cpp
  Layout.cpp
  RunDisplay.cpp
  EngineTexts.cpp
  Options.cpp
  OptionDialogs.cpp
  Unit1.cpp
  Form1Folders.cpp
  Form1Run.cpp
  Form1Choices.cpp
  QtSeams.cpp
  Application.cpp
)
