target_sources(velmar_core PRIVATE
    chrom/langtext.cpp
    chrom/langtext.h
    chrom/version.cpp
    chrom/version.h
)
