set_tests_properties(BackupWhileSaving.NoSaveFailsAndTheBackupFinishesSoundOrLeavesNothing
                     PROPERTIES RUN_SERIAL TRUE)
