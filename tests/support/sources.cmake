target_sources(velmar_testsupport PRIVATE chromwriter.cpp chromwriter.h)
target_sources(velmar_testsupport PRIVATE tempcatalogue.cpp tempcatalogue.h)
