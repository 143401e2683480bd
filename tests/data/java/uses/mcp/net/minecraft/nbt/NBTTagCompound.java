package net.minecraft.nbt;

public class NBTTagCompound {
    // getString
    public String func_74779_i(String key) {
        return "";
    }

    // setInteger
    public void func_74768_a(String key, int value) {}

    // hasKey
    public boolean func_74764_b(String key) {
        return false;
    }
}
