// The standard library's template instances that nearly every unit makes, made once: this header
// goes only into precompiled headers whose code is compiled into an object of their own (clang's
// -fpch-codegen), and a unit that includes such a header uses the instances of that object instead
// of emitting its own copies. (Since C++20, libstdc++ no longer declares its own string instances
// extern, so each unit would otherwise compile the string members it calls.)
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

template class std::basic_string<char>;
template std::string std::operator+(const std::string&, const std::string&);
template std::string std::operator+(const std::string&, const char*);
template std::string std::operator+(const char*, const std::string&);
template std::string std::operator+(const std::string&, char);
template std::string std::operator+(std::string&&, const std::string&);
template std::string std::operator+(std::string&&, const char*);
template std::string std::operator+(std::string&&, std::string&&);

template class std::vector<std::string>;
template class std::vector<unsigned char>;
template class std::vector<int>;
template class std::vector<unsigned int>;
template class std::vector<float>;
template std::vector<unsigned char>::iterator std::vector<unsigned char>::insert(
    std::vector<unsigned char>::const_iterator, const unsigned char*, const unsigned char*);
template std::vector<unsigned char>::iterator std::vector<unsigned char>::insert(
    std::vector<unsigned char>::const_iterator, unsigned char*, unsigned char*);
template std::vector<unsigned char>::iterator std::vector<unsigned char>::insert(
    std::vector<unsigned char>::const_iterator, std::vector<unsigned char>::const_iterator,
    std::vector<unsigned char>::const_iterator);
template std::vector<unsigned char>::iterator std::vector<unsigned char>::insert(
    std::vector<unsigned char>::const_iterator, std::vector<unsigned char>::iterator,
    std::vector<unsigned char>::iterator);
template std::vector<unsigned char>::vector(const unsigned char*, const unsigned char*, const std::allocator<unsigned char>&);
template std::vector<std::string>::vector(const std::string*, const std::string*, const std::allocator<std::string>&);
template std::string& std::vector<std::string>::emplace_back(std::string&&);
template unsigned char& std::vector<unsigned char>::emplace_back(unsigned char&&);
template int& std::vector<int>::emplace_back(int&&);
template unsigned int& std::vector<unsigned int>::emplace_back(unsigned int&&);
template float& std::vector<float>::emplace_back(float&&);
template bool std::operator==(const std::vector<std::string>&, const std::vector<std::string>&);

template class std::map<std::string, std::string>;
template class std::function<void()>;
template class std::function<bool()>;
