target_sources(velmar_core PRIVATE
    chrom/langtext.cpp
    chrom/langtext.h
    chrom/version.cpp
    chrom/version.h
    chrom/chromrecords.h
    chrom/methodrecords.h
    chrom/recordchecks.cpp
    chrom/recordarray.h
    chrom/recordfields.cpp
    chrom/recordfields.h
    chrom/recordstream.h
    chrom/tchrommodule.cpp
    chrom/tchrommodule.h
    chrom/tchrommodule_chrom.cpp
    chrom/tchrommodule_method.cpp
)
