include $(sort $(wildcard $(BR2_EXTERNAL_INFFILE_PATH)/package/*/*.mk))
