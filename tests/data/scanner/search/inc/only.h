/* A lone token that includes nothing further. */
only
